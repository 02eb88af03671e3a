program Demo;

{ Café Stock: keeps the stock of a small café (coffee beans, milk, cups).
  The forms live in the Forms folder and are named with in-clauses, the way
  the IDE writes them. }

uses
  Forms,
  MainForm in 'Forms\MainForm.pas' {FormMain},
  ItemDialog in 'Forms\ItemDialog.pas' {FormItem},
  ReportForm in 'Forms\ReportForm.pas' {FormReport},
  Inventory,
  Settings;

{$R *.res}

begin
  Application.Initialize;
  Application.Title := 'Café Stock';
  Application.CreateForm(TFormMain, FormMain);
  Application.Run;
end.
