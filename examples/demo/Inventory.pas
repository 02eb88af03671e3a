unit Inventory;

{ The stock of the café: a list of stock lines kept in order of their code. }

interface

uses
  Classes, StockTypes;

type
  TInventory = class
  private
    FItems: TList;
    function GetItem(Index: Integer): TStockItem;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Add(const Item: TStockItem);
    procedure Clear;
    function Count: Integer;
    function CountToReorder: Integer;
    function TotalValue: TMoney;
    procedure SaveTo(const FileName: string);
    property Items[Index: Integer]: TStockItem read GetItem; default;
  end;

implementation

uses
  SysUtils, Persistence,
  {$IFDEF DEBUG}
  TraceLog,
  {$ELSE}
  NullLog,
  {$ENDIF}
  Money;

type
  PStockItem = ^TStockItem;

constructor TInventory.Create;
begin
  inherited Create;
  FItems := TList.Create;
end;

destructor TInventory.Destroy;
begin
  Clear;
  FItems.Free;
  inherited;
end;

procedure TInventory.Add(const Item: TStockItem);
var
  P: PStockItem;
begin
  New(P);
  P^ := Item;
  FItems.Add(P);
  LogEvent('added ' + Item.Code);
end;

procedure TInventory.Clear;
var
  I: Integer;
begin
  for I := 0 to FItems.Count - 1 do
    Dispose(PStockItem(FItems[I]));
  FItems.Clear;
end;

function TInventory.Count: Integer;
begin
  Result := FItems.Count;
end;

function TInventory.GetItem(Index: Integer): TStockItem;
begin
  Result := PStockItem(FItems[Index])^;
end;

function TInventory.CountToReorder: Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to Count - 1 do
    if Items[I].Quantity <= Items[I].ReorderLevel then
      Inc(Result);
end;

function TInventory.TotalValue: TMoney;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to Count - 1 do
    Result := AddMoney(Result, Items[I].UnitPrice * Items[I].Quantity);
end;

procedure TInventory.SaveTo(const FileName: string);
begin
  // Persistence uses this unit too: the cycle closes here, in the implementation.
  SaveInventory(Self, FileName);
end;

end.
