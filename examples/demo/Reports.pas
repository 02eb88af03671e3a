unit Reports;

{ The stock report: one line per article, then the value of the whole stock.
  Articles at or below their reorder level are marked with a star. }

interface

uses
  Classes, Inventory;

function BuildStockReport(Inventory: TInventory): TStringList;

implementation

uses
  SysUtils, Money, StockTypes, TextUtils;

function ReportLine(const Item: TStockItem): string;
begin
  Result := PadRight(Item.Code, 8) + PadRight(Item.Name, 24) +
    Format('%6d', [Item.Quantity]) + '  ' + FormatMoney(Item.UnitPrice);
  if Item.Quantity <= Item.ReorderLevel then
    Result := Result + ' *';
end;

function BuildStockReport(Inventory: TInventory): TStringList;
var
  I: Integer;
begin
  Result := TStringList.Create;
  Result.Add('Café Stock - today''s report, ' + DateToStr(Date));
  Result.Add('');
  for I := 0 to Inventory.Count - 1 do
    Result.Add(ReportLine(Inventory[I]));
  Result.Add('');
  Result.Add('Value of the stock: ' + FormatMoney(Inventory.TotalValue));
end;

end.
