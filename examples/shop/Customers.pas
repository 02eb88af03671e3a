unit Customers;

{ A customer and the invoices still to be paid. }

interface

uses
  Classes, Invoices;

type
  TCustomer = class
  public
    Name: string;
    Unpaid: array of TInvoice;
    function Balance: Currency;
  end;

implementation

function TCustomer.Balance: Currency;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(Unpaid) do
    Result := Result + Unpaid[I].Total;
end;

end.
