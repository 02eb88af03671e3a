unit Persistence;

{ Reads and writes the stock as a CSV file: one line per article,
  a semicolon between fields, prices in cents. }

interface

uses
  Classes, Inventory;

procedure LoadInventory(Inventory: TInventory; const FileName: string);
procedure SaveInventory(Inventory: TInventory; const FileName: string);

implementation

uses
  SysUtils, CsvFiles, StockTypes;

procedure LoadInventory(Inventory: TInventory; const FileName: string);
var
  Reader: TCsvReader;
  Item: TStockItem;
begin
  Inventory.Clear;
  if not FileExists(FileName) then
    Exit;
  Reader := TCsvReader.Create(FileName);
  try
    while Reader.Next do
    begin
      Item.Code := Reader.Field(0);
      Item.Name := Reader.Field(1);
      Item.Quantity := StrToIntDef(Reader.Field(2), 0);
      Item.ReorderLevel := StrToIntDef(Reader.Field(3), 0);
      Item.UnitPrice := StrToIntDef(Reader.Field(4), 0);
      Inventory.Add(Item);
    end;
  finally
    Reader.Free;
  end;
end;

procedure SaveInventory(Inventory: TInventory; const FileName: string);
var
  Lines: TStringList;
  I: Integer;
begin
  Lines := TStringList.Create;
  try
    for I := 0 to Inventory.Count - 1 do
      with Inventory[I] do
        Lines.Add(CsvLine([Code, Name, IntToStr(Quantity),
          IntToStr(ReorderLevel), IntToStr(UnitPrice)]));
    Lines.SaveToFile(FileName);
  finally
    Lines.Free;
  end;
end;

end.
