{ An IDE written in Pascal, without the IDE: the Lazarus package's objects
  (QuillmapExpertAbi) over a menu of plain objects, loading the real expert
  library. What it checks is the one thing the C++ tests cannot: that the
  tables built by Free Pascal are the ones the C++ expert calls, slot by
  slot, with the arguments where C++ puts them.

  Usage: pascal_host LIBRARY PROJECT. Exit status 0 when every check holds;
  each failed check is printed. }
program pascal_host;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils, QuillmapExpertAbi;

type
  TTestItem = class
  public
    Name, Caption: string;
    Flags: Integer;
    OnClick: TQmMenuClickEvent;
    Parent: TTestItem;
    Children: TList;
    constructor Create(AParent: TTestItem; const AName: string);
    destructor Destroy; override;
    function Child(I: Integer): TTestItem;
    function Find(const AName: string): TTestItem;
  end;

  TTestHost = class(TQmHost)
  public
    Root: TTestItem;
    Project: string;
    Errors: TStringList;
    ProjectCalls, ParentHandleCalls: Integer;
    constructor Create;
    destructor Destroy; override;
    function MenuItems: TObject; override;
    function FindMenuItem(const AName: string): TObject; override;
    function ItemParent(Item: TObject): TObject; override;
    function ItemIndex(Item: TObject): Integer; override;
    function InsertItem(Item: TObject; Index: Integer; const Caption, AName, Hint: string;
      ShortCut, Context, GroupIndex, Flags: Integer;
      const OnClick: TQmMenuClickEvent): TObject; override;
    function ParentHandle: PtrUInt; override;
    function ProjectName: string; override;
    function OpenFile(const FileName: string): Boolean; override;
    procedure ReportError(const Message: string); override;
  end;

var
  Failures: Integer = 0;

procedure Check(Condition: Boolean; const What: string);
begin
  if not Condition then
  begin
    WriteLn(StdErr, 'FAILED: ', What);
    Inc(Failures);
  end;
end;

procedure CheckEquals(const Expected, Actual, What: string);
begin
  Check(Expected = Actual, What + ': expected "' + Expected + '", got "' + Actual + '"');
end;

constructor TTestItem.Create(AParent: TTestItem; const AName: string);
begin
  Name := AName;
  Parent := AParent;
  Children := TList.Create;
  if Parent <> nil then
    Parent.Children.Add(Self);
end;

destructor TTestItem.Destroy;
var
  I: Integer;
begin
  for I := 0 to Children.Count - 1 do
    Child(I).Free;
  Children.Free;
  inherited Destroy;
end;

function TTestItem.Child(I: Integer): TTestItem;
begin
  Result := TTestItem(Children[I]);
end;

function TTestItem.Find(const AName: string): TTestItem;
var
  I: Integer;
begin
  if Name = AName then
    Exit(Self);
  for I := 0 to Children.Count - 1 do
  begin
    Result := Child(I).Find(AName);
    if Result <> nil then
      Exit;
  end;
  Result := nil;
end;

constructor TTestHost.Create;
var
  Menu: TTestItem;
begin
  Errors := TStringList.Create;
  Root := TTestItem.Create(nil, 'MainMenu');
  TTestItem.Create(Root, 'FileMenu');
  Menu := TTestItem.Create(Root, 'ViewsMenu');
  TTestItem.Create(Menu, 'ViewObjInspItem');
  TTestItem.Create(Menu, 'ViewPrjMgrItem');
  TTestItem.Create(Menu, 'ViewPrjSourceItem');
end;

destructor TTestHost.Destroy;
begin
  Root.Free;
  Errors.Free;
  inherited Destroy;
end;

function TTestHost.MenuItems: TObject;
begin
  Result := Root;
end;

function TTestHost.FindMenuItem(const AName: string): TObject;
begin
  Result := Root.Find(AName);
end;

function TTestHost.ItemParent(Item: TObject): TObject;
begin
  Result := TTestItem(Item).Parent;
end;

function TTestHost.ItemIndex(Item: TObject): Integer;
begin
  Result := TTestItem(Item).Parent.Children.IndexOf(Item);
end;

function TTestHost.InsertItem(Item: TObject; Index: Integer; const Caption, AName,
  Hint: string; ShortCut, Context, GroupIndex, Flags: Integer;
  const OnClick: TQmMenuClickEvent): TObject;
var
  New: TTestItem;
begin
  New := TTestItem.Create(TTestItem(Item), AName);
  TTestItem(Item).Children.Move(TTestItem(Item).Children.Count - 1, Index);
  New.Caption := Caption;
  New.Flags := Flags;
  New.OnClick := OnClick;
  Result := New;
end;

function TTestHost.ParentHandle: PtrUInt;
begin
  Inc(ParentHandleCalls);
  Result := 0;
end;

function TTestHost.ProjectName: string;
begin
  Inc(ProjectCalls);
  Result := Project;
end;

function TTestHost.OpenFile(const FileName: string): Boolean;
begin
  Result := False;
end;

procedure TTestHost.ReportError(const Message: string);
begin
  Errors.Add(Message);
end;

var
  Ide: TTestHost;
  View, Inserted: TTestItem;
  Failure: string;
  I: Integer;
begin
  if ParamCount <> 2 then
  begin
    WriteLn(StdErr, 'usage: pascal_host LIBRARY PROJECT');
    Halt(2);
  end;
  Ide := TTestHost.Create;
  Ide.Project := ParamStr(2);
  Host := Ide;
  Failure := LoadExpertLibrary(ParamStr(1));
  if Failure <> '' then
  begin
    WriteLn(StdErr, Failure);
    Halt(1);
  end;

  StartExpert;
  Check(RegisteredExpert <> nil, 'the expert is registered');
  if RegisteredExpert = nil then
    Halt(1);
  Check(Ide.ParentHandleCalls = 1, 'the entry point asks for the IDE''s window once');
  Check(Ide.Errors.Count = 0, 'registering reports no error: ' + Ide.Errors.Text);
  CheckEquals('Quillmap_Expert', ExpertString(RegisteredExpert, slGetName), 'GetName');
  CheckEquals('Brannoch.Quillmap', ExpertString(RegisteredExpert, slGetIDString), 'GetIDString');
  CheckEquals('&Quillmap', ExpertString(RegisteredExpert, slGetMenuText), 'GetMenuText');
  CheckEquals('', ExpertString(RegisteredExpert, slGetPage), 'GetPage');
  Check(ExpertString(RegisteredExpert, slGetAuthor) <> '', 'GetAuthor');
  Check(ExpertInteger(RegisteredExpert, slGetVersion) = InterfaceVersion, 'GetVersion');
  Check(ExpertInteger(RegisteredExpert, slGetStyle) = 3, 'GetStyle is add-in');
  Check(ExpertInteger(RegisteredExpert, slGetState) = 0, 'GetState');

  // The command right after the Project Manager, in the View menu.
  View := Ide.Root.Find('ViewsMenu');
  Check(View.Children.Count = 4, 'one item inserted into the View menu');
  Inserted := View.Child(2);
  Check(View.Child(1).Name = 'ViewPrjMgrItem', 'the Project Manager stays in its place');
  CheckEquals('&Quillmap', Inserted.Caption, 'the inserted item''s caption');
  Check(Inserted.Flags and (mfEnabled or mfVisible) = mfEnabled or mfVisible, 'enabled and visible');
  Check(Assigned(Inserted.OnClick.Code), 'the item has a click handler');
  // Every reference handed out was handed back, but the expert's own.
  Check(MenuItemReferences = 1, 'menu item references held: ' + IntToStr(MenuItemReferences));

  // The command opens the window on the IDE's project.
  CallClick(Inserted.OnClick, Inserted);
  Check(Ide.ProjectCalls = 1, 'the command asks for the project');
  Check(Ide.Errors.Count = 0, 'the command reports no error: ' + Ide.Errors.Text);
  Check(MenuItemReferences = 1, 'the click''s reference is handed back');

  FinalizeExpert;
  Check(MenuItemReferences = 0, 'the expert''s end hands its item back');
  for I := 0 to View.Children.Count - 1 do
    if View.Child(I).Caption = '&Quillmap' then
      Inserted := View.Child(I);
  Check(Inserted <> nil, 'the item stays in the menu');

  if Failures > 0 then
    Halt(1);
  WriteLn('all checks passed');
  // The library stays loaded: its windows end with the process, after this.
end.
