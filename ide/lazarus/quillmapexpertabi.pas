{ The IDE side of Quillmap's expert interface, without the IDE.

  The expert is the C++ library libQuillmap_Expert2.so; its entry point
  INITEXPERT0016 takes the IDE's tool services, and the expert calls back the
  services, the main menu and its items. Those are C++ abstract classes
  (src/expert/ide_interface.h): on x86-64 Linux (Itanium C++ ABI) an object is
  a pointer to its table of virtual functions, each called with the object as
  its first argument. This unit makes such objects in Pascal: records whose
  first field points to a table of cdecl functions laid out in the slot order
  of the C++ classes, preceded by the two words the ABI puts before the
  virtual functions (offset to top and type information, both 0 here). The
  destructors are protected and not virtual, so the tables have no
  destructor slots.

  What the objects do is left to a TQmHost: the Lazarus package gives one
  made of the IDE's menus and editor, the tests one of plain objects. Only
  the RTL is used here, so that a test program builds with fpc alone. }
unit QuillmapExpertAbi;

{$mode objfpc}{$H+}

interface

uses
  SysUtils, dynlibs;

const
  LibraryName = 'libQuillmap_Expert2.so';
  EntryPointName = 'INITEXPERT0016';
  InterfaceVersion = 2;

  // TIMenuFlag
  mfEnabled = 1 shl 1;
  mfVisible = 1 shl 2;
  mfChecked = 1 shl 3;
  mfRadioItem = 1 shl 6;

  // The expert's slots, after AddRef, Release and GetVersion.
  slAddRef = 0;
  slRelease = 1;
  slGetVersion = 2;
  slGetName = 3;
  slGetAuthor = 4;
  slGetComment = 5;
  slGetPage = 6;
  slGetGlyph = 7;
  slGetStyle = 8;
  slGetState = 9;
  slGetIDString = 10;
  slGetMenuText = 11;
  slExecute = 12;

type
  { The C++ TIMenuClickEvent: two pointers, passed by value. }
  TQmClickCode = procedure(Data: Pointer; Sender: Pointer); cdecl;
  TQmMenuClickEvent = record
    Code: TQmClickCode;
    Data: Pointer;
  end;

  { The expert, called through its own table. }
  PQmExpert = ^TQmExpert;
  TQmExpert = record
    VTable: PPointer;
  end;

  TQmRegisterProc = function(Expert: PQmExpert): Boolean; cdecl;
  TQmTerminateProc = procedure; cdecl;
  PQmTerminateProc = ^TQmTerminateProc;
  TQmInitExpert = function(ToolServices: Pointer; RegisterProc: TQmRegisterProc;
    Terminate: PQmTerminateProc): Boolean; cdecl;

  { What the objects handed to the expert stand for. A menu item is any
    object of the host's (nil: none); the host keeps it alive while the IDE
    runs. }
  TQmHost = class
  public
    function MainMenuReady: Boolean; virtual;
    function MenuItems: TObject; virtual; abstract;
    function FindMenuItem(const AName: string): TObject; virtual; abstract;
    function ItemParent(Item: TObject): TObject; virtual; abstract;
    function ItemIndex(Item: TObject): Integer; virtual; abstract;
    { Inserts a command into Item (a menu) at Index; the new item, or nil
      when Item holds no items. }
    function InsertItem(Item: TObject; Index: Integer; const Caption, AName, Hint: string;
      ShortCut, Context, GroupIndex, Flags: Integer;
      const OnClick: TQmMenuClickEvent): TObject; virtual; abstract;
    function ParentHandle: PtrUInt; virtual; abstract;
    function ProjectName: string; virtual; abstract;
    function OpenFile(const FileName: string): Boolean; virtual; abstract;
    procedure ReportError(const Message: string); virtual; abstract;
    procedure Log(const Message: string); virtual;
  end;

var
  Host: TQmHost = nil;
  { The expert the library registered, until FinalizeExpert. }
  RegisteredExpert: PQmExpert = nil;

{ Loads the library and finds its entry point; '' or the reason it failed. }
function LoadExpertLibrary(const FileName: string): string;
{ Calls the entry point with the host's services, once it succeeded. }
procedure StartExpert;
function ExpertStarted: Boolean;
{ Hands the terminate procedure and the expert's reference back. The library
  stays loaded: its static objects (Qt's) end with the process. }
procedure FinalizeExpert;

{ A click on an item the expert inserted: calls its handler with a reference
  to the item. }
procedure CallClick(const OnClick: TQmMenuClickEvent; Sender: TObject);

{ The menu item references handed out and not yet released. }
function MenuItemReferences: Integer;

{ The expert's slots, for the host's own use. }
function ExpertString(Expert: PQmExpert; Slot: Integer): string;
function ExpertInteger(Expert: PQmExpert; Slot: Integer): LongInt;

implementation

type
  TQmIntFunc = function(Self: Pointer): LongInt; cdecl;
  TQmStrFunc = function(Self: Pointer): PChar; cdecl;

  { A table as the ABI lays it out: the object's pointer points at Slots. }
  TQmVTable = record
    OffsetToTop: PtrInt;
    TypeInfo: Pointer;
    Slots: array[0..5] of Pointer;
  end;

  { TIMenuItemIntf: one for every reference handed out. }
  PQmMenuItem = ^TQmMenuItem;
  TQmMenuItem = record
    VTable: PPointer;
    RefCount: LongInt;
    Item: TObject;
  end;

  { TIMainMenuIntf: one static object. }
  PQmMainMenu = ^TQmMainMenu;
  TQmMainMenu = record
    VTable: PPointer;
    RefCount: LongInt;
  end;

  { TIToolServices: one static object; it keeps the last string returned. }
  PQmToolServices = ^TQmToolServices;
  TQmToolServices = record
    VTable: PPointer;
    ProjectName: AnsiString;
  end;

var
  MenuItemVTable: TQmVTable;
  MainMenuVTable: TQmVTable;
  ToolServicesVTable: TQmVTable;
  MainMenuObject: TQmMainMenu;
  ToolServicesObject: TQmToolServices;

  LibHandle: TLibHandle = NilHandle;
  InitExpert: TQmInitExpert = nil;
  Started: Boolean = False;
  LiveMenuItems: Integer = 0;
  TerminateProc: TQmTerminateProc = nil;

{ TQmHost }

function TQmHost.MainMenuReady: Boolean;
begin
  Result := True;
end;

procedure TQmHost.Log(const Message: string);
begin
end;

procedure HostLog(const Message: string);
begin
  if Host <> nil then
    try
      Host.Log(Message);
    except
    end;
end;

{ Menu items }

function NewMenuItem(Item: TObject): PQmMenuItem;
begin
  if Item = nil then
    Exit(nil);
  New(Result);
  InterLockedIncrement(LiveMenuItems);
  Result^.VTable := @MenuItemVTable.Slots[0];
  Result^.RefCount := 1;
  Result^.Item := Item;
end;

function MenuItemAddRef(Self: PQmMenuItem): LongInt; cdecl;
begin
  Result := InterLockedIncrement(Self^.RefCount);
end;

function MenuItemRelease(Self: PQmMenuItem): LongInt; cdecl;
begin
  Result := InterLockedDecrement(Self^.RefCount);
  if Result = 0 then
  begin
    Dispose(Self);
    InterLockedDecrement(LiveMenuItems);
  end;
end;

function MenuItemReferences: Integer;
begin
  Result := LiveMenuItems;
end;

function IntfGetVersion(Self: Pointer): LongInt; cdecl;
begin
  Result := InterfaceVersion;
end;

{ Nothing may leave toward the C++ caller: every entry catches. }

function MenuItemGetParent(Self: PQmMenuItem): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(Host.ItemParent(Self^.Item));
  except
    Result := nil;
  end;
end;

function MenuItemGetIndex(Self: PQmMenuItem): LongInt; cdecl;
begin
  try
    Result := Host.ItemIndex(Self^.Item);
  except
    Result := -1;
  end;
end;

function MenuItemInsertItem(Self: PQmMenuItem; Index: LongInt;
  Caption, Name, Hint: PChar; ShortCut, Context, GroupIndex, Flags: LongInt;
  OnClick: TQmMenuClickEvent): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(Host.InsertItem(Self^.Item, Index, StrPas(Caption), StrPas(Name),
      StrPas(Hint), ShortCut, Context, GroupIndex, Flags, OnClick));
  except
    on E: Exception do
    begin
      HostLog('InsertItem failed: ' + E.Message);
      Result := nil;
    end;
  end;
end;

procedure CallClick(const OnClick: TQmMenuClickEvent; Sender: TObject);
var
  SenderIntf: PQmMenuItem;
begin
  if not Assigned(OnClick.Code) then
    Exit;
  SenderIntf := NewMenuItem(Sender);
  try
    OnClick.Code(OnClick.Data, SenderIntf);
  finally
    if SenderIntf <> nil then
      MenuItemRelease(SenderIntf);
  end;
end;

{ Main menu }

function StaticAddRef(Self: PQmMainMenu): LongInt; cdecl;
begin
  Result := InterLockedIncrement(Self^.RefCount);
end;

function StaticRelease(Self: PQmMainMenu): LongInt; cdecl;
begin
  // A static object: never freed.
  Result := InterLockedDecrement(Self^.RefCount);
  if Result < 1 then
    Result := 1;
end;

function MainMenuGetMenuItems(Self: PQmMainMenu): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(Host.MenuItems);
  except
    Result := nil;
  end;
end;

function MainMenuFindMenuItem(Self: PQmMainMenu; Name: PChar): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(Host.FindMenuItem(StrPas(Name)));
  except
    Result := nil;
  end;
end;

{ Tool services }

function ServicesGetParentHandle(Self: PQmToolServices): PtrUInt; cdecl;
begin
  try
    Result := Host.ParentHandle;
  except
    Result := 0;
  end;
end;

function ServicesGetProjectName(Self: PQmToolServices): PChar; cdecl;
begin
  try
    Self^.ProjectName := Host.ProjectName;
  except
    Self^.ProjectName := '';
  end;
  // Kept alive until the next call.
  Result := PChar(Self^.ProjectName);
end;

function ServicesGetMainMenu(Self: PQmToolServices): PQmMainMenu; cdecl;
begin
  try
    if not Host.MainMenuReady then
      Exit(nil);
  except
    Exit(nil);
  end;
  StaticAddRef(@MainMenuObject);
  Result := @MainMenuObject;
end;

function ServicesOpenFile(Self: PQmToolServices; FileName: PChar): Boolean; cdecl;
begin
  Result := False;
  if (FileName = nil) or (FileName^ = #0) then
    Exit;
  try
    Result := Host.OpenFile(StrPas(FileName));
  except
    on E: Exception do
      HostLog('OpenFile failed: ' + E.Message);
  end;
end;

procedure ServicesRaiseException(Self: PQmToolServices; Message: PChar); cdecl;
begin
  try
    if Message <> nil then
      Host.ReportError(StrPas(Message))
    else
      Host.ReportError('');
  except
  end;
end;

{ The tables }

procedure SetSlots(var Table: TQmVTable; const Functions: array of Pointer);
var
  I: Integer;
begin
  FillChar(Table, SizeOf(Table), 0);
  for I := 0 to High(Functions) do
    Table.Slots[I] := Functions[I];
end;

procedure InitVTables;
begin
  SetSlots(MenuItemVTable, [@MenuItemAddRef, @MenuItemRelease, @IntfGetVersion,
    @MenuItemGetParent, @MenuItemGetIndex, @MenuItemInsertItem]);
  SetSlots(MainMenuVTable, [@StaticAddRef, @StaticRelease, @IntfGetVersion,
    @MainMenuGetMenuItems, @MainMenuFindMenuItem]);
  // TIToolServices has no reference counting: its table starts with its own.
  SetSlots(ToolServicesVTable, [@ServicesGetParentHandle, @ServicesGetProjectName,
    @ServicesGetMainMenu, @ServicesOpenFile, @ServicesRaiseException]);
  MainMenuObject.VTable := @MainMenuVTable.Slots[0];
  MainMenuObject.RefCount := 1;
  ToolServicesObject.VTable := @ToolServicesVTable.Slots[0];
  ToolServicesObject.ProjectName := '';
end;

{ The expert }

function ExpertString(Expert: PQmExpert; Slot: Integer): string;
begin
  Result := StrPas(TQmStrFunc(Expert^.VTable[Slot])(Expert));
end;

function ExpertInteger(Expert: PQmExpert; Slot: Integer): LongInt;
begin
  Result := TQmIntFunc(Expert^.VTable[Slot])(Expert);
end;

function RegisterExpert(Expert: PQmExpert): Boolean; cdecl;
begin
  // The IDE keeps the reference the library hands over, until it unloads.
  Result := Expert <> nil;
  if not Result then
    Exit;
  if RegisteredExpert = nil then
    RegisteredExpert := Expert
  else
    ExpertInteger(Expert, slRelease); // one expert only
  try
    HostLog('registered expert ' + ExpertString(Expert, slGetName));
  except
  end;
end;

function LoadExpertLibrary(const FileName: string): string;
begin
  Result := '';
  if LibHandle <> NilHandle then
    Exit;
  LibHandle := LoadLibrary(FileName);
  if LibHandle = NilHandle then
    Exit('cannot load ' + FileName + ': ' + GetLoadErrorStr);
  Pointer(InitExpert) := GetProcedureAddress(LibHandle, EntryPointName);
  if InitExpert = nil then
    Exit(FileName + ' has no ' + EntryPointName);
end;

procedure StartExpert;
begin
  if Started or (InitExpert = nil) or (Host = nil) then
    Exit;
  Started := True;
  try
    InitExpert(@ToolServicesObject, @RegisterExpert, @TerminateProc);
  except
    on E: Exception do
      HostLog(EntryPointName + ' failed: ' + E.Message);
  end;
end;

function ExpertStarted: Boolean;
begin
  Result := Started;
end;

procedure FinalizeExpert;
begin
  if Assigned(TerminateProc) then
    try
      TerminateProc();
    except
    end;
  TerminateProc := nil;
  if RegisteredExpert <> nil then
    try
      ExpertInteger(RegisteredExpert, slRelease);
    except
    end;
  RegisteredExpert := nil;
end;

initialization
  InitVTables;

end.
