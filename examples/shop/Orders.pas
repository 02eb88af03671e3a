unit Orders;

{ An order: what a customer bought, and the invoice that bills it. }

interface

uses
  Classes, Customers;

type
  TOrder = class
  public
    Number: Integer;
    Customer: TCustomer;
    Lines: TStringList;
    constructor Create(ACustomer: TCustomer);
    destructor Destroy; override;
  end;

implementation

uses
  SysUtils;

constructor TOrder.Create(ACustomer: TCustomer);
begin
  inherited Create;
  Customer := ACustomer;
  Lines := TStringList.Create;
end;

destructor TOrder.Destroy;
begin
  Lines.Free;
  inherited Destroy;
end;

end.
