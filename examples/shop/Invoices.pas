unit Invoices;

{ An invoice bills one order. }

interface

uses
  Orders;

type
  TInvoice = class
  public
    Order: TOrder;
    Total: Currency;
    Paid: Boolean;
  end;

implementation

end.
