unit Printing;

{ Page headers for the reports. }

interface

uses
  Reports;

function PrintHeader(const Title: string): string;

implementation

function PrintHeader(const Title: string): string;
var
  Layout: TPageLayout;
begin
  Layout.LinesPerPage := 60;
  Layout.Title := Title;
  Result := Layout.Title;
end;

end.
