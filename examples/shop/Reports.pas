unit Reports;

{ The monthly report, printed through Printing, which in turn takes the
  report's page layout from here: a cycle through an implementation
  section, which the compiler accepts. }

interface

uses
  SysUtils;

type
  TPageLayout = record
    LinesPerPage: Integer;
    Title: string;
  end;

function MonthlyReport(When: TDateTime): string;

implementation

uses
  Printing;

function MonthlyReport(When: TDateTime): string;
begin
  Result := PrintHeader('Café Shop, ' + FormatDateTime('mmmm yyyy', When));
end;

end.
