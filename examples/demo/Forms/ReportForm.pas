unit ReportForm;

{ Window that shows the stock report before it is printed. }

interface

uses
  Classes, Controls, Forms, Inventory;

type
  TFormReport = class(TForm)
  private
    FLines: TStringList;
  public
    destructor Destroy; override;
  end;

var
  FormReport: TFormReport;

procedure ShowStockReport(Inventory: TInventory);

implementation

uses
  Dialogs, Reports;

{$R *.dfm}

destructor TFormReport.Destroy;
begin
  FLines.Free;
  inherited;
end;

procedure ShowStockReport(Inventory: TInventory);
begin
  if Inventory.Count = 0 then
  begin
    ShowMessage('The stock is empty: nothing to report.');
    Exit;
  end;
  FormReport.FLines := BuildStockReport(Inventory);
  FormReport.ShowModal;
end;

end.
