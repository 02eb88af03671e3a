unit StockTypes;

{ Types shared by every part of the café's stock program. }

interface

uses
  SysUtils;

type
  { Amounts are kept in cents so that sums never drift. }
  TMoney = Int64;

  TStockItem = record
    Code: string;
    Name: string;
    Quantity: Integer;
    ReorderLevel: Integer;
    UnitPrice: TMoney;
  end;

  EStockError = class(Exception);

function NewStockItem(const Code, Name: string; Quantity: Integer): TStockItem;

implementation

function NewStockItem(const Code, Name: string; Quantity: Integer): TStockItem;
begin
  if Code = '' then
    raise EStockError.Create('An article needs a code');
  Result.Code := Code;
  Result.Name := Name;
  Result.Quantity := Quantity;
  Result.ReorderLevel := 0;
  Result.UnitPrice := 0;
end;

end.
