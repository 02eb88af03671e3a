unit ItemDialog;

{ Dialog that creates or edits one stock line. }

interface

uses
  Windows, Classes, Controls, Forms, StockTypes;

type
  TFormItem = class(TForm)
  private
    FItem: TStockItem;
  public
    property Item: TStockItem read FItem write FItem;
  end;

var
  FormItem: TFormItem;

function EditItem(var Item: TStockItem): Boolean;

implementation

uses
  SysUtils, Money, TextUtils
  {$IFDEF WITH_SCANNER}, ScannerDriver {$ENDIF};

{$R *.dfm}

function EditItem(var Item: TStockItem): Boolean;
begin
  FormItem.Item := Item;
  {$IFDEF WITH_SCANNER}
  (* A scanned bar code fills the code field before the dialog opens. *)
  FormItem.FItem.Code := ReadBarcode;
  {$ENDIF}
  Result := FormItem.ShowModal = mrOk;
  if Result then
  begin
    Item := FormItem.Item;
    Item.Name := TidyName(Item.Name);
  end;
end;

end.
