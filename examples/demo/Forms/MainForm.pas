unit MainForm;

{ Main window: the stock list, the toolbar and the status line. }

interface

uses
  Windows, SysUtils, Classes, Controls, Forms, Dialogs,
  Inventory, StockTypes;

type
  TFormMain = class(TForm)
    procedure FormCreate(Sender: TObject);
    procedure FormDestroy(Sender: TObject);
    procedure AddItemClick(Sender: TObject);
    procedure ReportClick(Sender: TObject);
  private
    FInventory: TInventory;
    procedure RefreshList;
  end;

var
  FormMain: TFormMain;

implementation

uses
  ItemDialog, ReportForm, Settings, Persistence;

{$R *.dfm}

procedure TFormMain.FormCreate(Sender: TObject);
begin
  FInventory := TInventory.Create;
  LoadInventory(FInventory, AppSettings.DataFile);
  RefreshList;
end;

procedure TFormMain.FormDestroy(Sender: TObject);
begin
  SaveInventory(FInventory, AppSettings.DataFile);
  FInventory.Free;
end;

procedure TFormMain.AddItemClick(Sender: TObject);
var
  Item: TStockItem;
begin
  Item := NewStockItem('NEW', '', 0);
  if EditItem(Item) then
  begin
    FInventory.Add(Item);
    RefreshList;
  end;
end;

procedure TFormMain.ReportClick(Sender: TObject);
begin
  ShowStockReport(FInventory);
end;

procedure TFormMain.RefreshList;
begin
  // The caption counts what is below its reorder level, not every line.
  Caption := Format('Café Stock - %d to reorder', [FInventory.CountToReorder]);
end;

end.
