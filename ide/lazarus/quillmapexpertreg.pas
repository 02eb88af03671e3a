{ Quillmap's IDE expert hosted in the Lazarus IDE.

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
  destructor slots. }
unit QuillmapExpertReg;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Forms, Controls, Dialogs, dynlibs, LazFileUtils,
  LazLoggerBase, InterfaceBase, LCLPlatformDef, MenuIntf, LazIDEIntf,
  PackageIntf, IDEDialogs;

procedure Register;

{ The library that is loaded: QUILLMAP_EXPERT_LIBRARY, else the installed
  copies, else the one beside the package (or in the source tree's build). }
function QuillmapLibraryFileName: string;

implementation

const
  LibraryName = 'libQuillmap_Expert2.so';
  EntryPointName = 'INITEXPERT0016';
  InterfaceVersion = 2;
  PackageName = 'quillmap_expert';
  DialogCaption = 'Quillmap';

  // TIMenuFlag
  mfEnabled = 1 shl 1;
  mfVisible = 1 shl 2;
  mfChecked = 1 shl 3;
  mfRadioItem = 1 shl 6;

type
  { The C++ TIMenuClickEvent: two pointers, passed by value. }
  TQmClickCode = procedure(Data: Pointer; Sender: Pointer); cdecl;
  TQmMenuClickEvent = record
    Code: TQmClickCode;
    Data: Pointer;
  end;

  { The expert's side, called through its own table:
    TInterface (AddRef, Release, GetVersion), then GetName, GetAuthor,
    GetComment, GetPage, GetGlyph, GetStyle, GetState, GetIDString,
    GetMenuText, Execute. }
  PQmExpert = ^TQmExpert;
  TQmExpert = record
    VTable: PPointer;
  end;
  TQmIntFunc = function(Self: Pointer): LongInt; cdecl;
  TQmStrFunc = function(Self: Pointer): PChar; cdecl;

  TQmRegisterProc = function(Expert: PQmExpert): Boolean; cdecl;
  TQmTerminateProc = procedure; cdecl;
  PQmTerminateProc = ^TQmTerminateProc;
  TQmInitExpert = function(ToolServices: Pointer; RegisterProc: TQmRegisterProc;
    Terminate: PQmTerminateProc): Boolean; cdecl;

  { A table as the ABI lays it out: the object's pointer points at Slots. }
  TQmVTable = record
    OffsetToTop: PtrInt;
    TypeInfo: Pointer;
    Slots: array[0..5] of Pointer;
  end;

  { TIMenuItemIntf: one for every reference handed out, on a menu item (a
    command or a section) of the IDE. }
  PQmMenuItem = ^TQmMenuItem;
  TQmMenuItem = record
    VTable: PPointer;
    RefCount: LongInt;
    Item: TIDEMenuItem;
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

  { The IDE's click handler of an inserted item: it calls the library's. }
  TQmClickHandler = class
  public
    Code: TQmClickCode;
    Data: Pointer;
    procedure Click(Sender: TObject);
  end;

var
  MenuItemVTable: TQmVTable;
  MainMenuVTable: TQmVTable;
  ToolServicesVTable: TQmVTable;
  MainMenuObject: TQmMainMenu;
  ToolServicesObject: TQmToolServices;
  ClickHandlers: TList = nil;

  LibHandle: TLibHandle = NilHandle;
  InitExpert: TQmInitExpert = nil;
  Initialized: Boolean = False;
  RegisteredExpert: PQmExpert = nil;
  TerminateProc: TQmTerminateProc = nil;

{ Menu items }

function NewMenuItem(Item: TIDEMenuItem): PQmMenuItem;
begin
  if Item = nil then
    Exit(nil);
  New(Result);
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
    Dispose(Self);
end;

function IntfGetVersion(Self: Pointer): LongInt; cdecl;
begin
  Result := InterfaceVersion;
end;

function MenuItemGetParent(Self: PQmMenuItem): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(Self^.Item.Section);
  except
    Result := nil;
  end;
end;

function MenuItemGetIndex(Self: PQmMenuItem): LongInt; cdecl;
begin
  Result := Self^.Item.SectionIndex;
end;

procedure TQmClickHandler.Click(Sender: TObject);
var
  SenderIntf: PQmMenuItem;
begin
  if not Assigned(Code) then
    Exit;
  SenderIntf := nil;
  if Sender is TIDEMenuItem then
    SenderIntf := NewMenuItem(TIDEMenuItem(Sender));
  try
    Code(Data, SenderIntf);
  finally
    if SenderIntf <> nil then
      MenuItemRelease(SenderIntf);
  end;
end;

function MenuItemInsertItem(Self: PQmMenuItem; Index: LongInt;
  Caption, Name, Hint: PChar; ShortCut, Context, GroupIndex, Flags: LongInt;
  OnClick: TQmMenuClickEvent): PQmMenuItem; cdecl;
var
  Section: TIDEMenuSection;
  Command: TIDEMenuCommand;
  Handler: TQmClickHandler;
begin
  Result := nil;
  try
    // Only a section (a menu or a part of one) holds items.
    if not (Self^.Item is TIDEMenuSection) then
      Exit;
    Section := TIDEMenuSection(Self^.Item);
    Handler := TQmClickHandler.Create;
    Handler.Code := OnClick.Code;
    Handler.Data := OnClick.Data;
    ClickHandlers.Add(Handler);
    Command := TIDEMenuCommand.Create(StrPas(Name));
    Command.Caption := StrPas(Caption);
    Command.Hint := StrPas(Hint);
    Command.OnClick := @Handler.Click;
    Command.Enabled := (Flags and mfEnabled) <> 0;
    Command.Visible := (Flags and mfVisible) <> 0;
    Command.Checked := (Flags and mfChecked) <> 0;
    Command.RadioItem := (Flags and mfRadioItem) <> 0;
    if (GroupIndex >= 0) and (GroupIndex <= High(Byte)) then
      Command.GroupIndex := GroupIndex;
    // ShortCut and Context: the IDE's shortcuts belong to its commands
    // (IDECommands), which the expert's items do not register; ignored.
    if Index < 0 then
      Index := 0;
    if Index > Section.Count then
      Index := Section.Count;
    Section.Insert(Index, Command);
    Result := NewMenuItem(Command);
  except
    on E: Exception do
    begin
      DebugLn(['Quillmap: InsertItem failed: ', E.Message]);
      Result := nil;
    end;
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

function FindInSection(Section: TIDEMenuSection; const AName: string): TIDEMenuItem;
var
  I: Integer;
begin
  Result := nil;
  if Section = nil then
    Exit;
  for I := 0 to Section.Count - 1 do
  begin
    if CompareText(Section[I].Name, AName) = 0 then
      Exit(Section[I]);
    if Section[I] is TIDEMenuSection then
    begin
      Result := FindInSection(TIDEMenuSection(Section[I]), AName);
      if Result <> nil then
        Exit;
    end;
  end;
end;

{ The IDE's item standing for a Delphi menu item's component name. }
function FindIDEMenuItem(const AName: string): TIDEMenuItem;
begin
  Result := nil;
  if mnuMain = nil then
    Exit;
  if CompareText(AName, 'ViewPrjMgrItem') = 0 then
  begin
    // Delphi's View > Project Manager: Lazarus' Project Inspector command
    // (Project menu, itmProjectWindowSection); else the end of the View
    // menu's windows section.
    Result := FindInSection(mnuMain, 'itmProjectInspector');
    if (Result = nil) and (itmViewMainWindows <> nil) and (itmViewMainWindows.Count > 0) then
      Result := itmViewMainWindows[itmViewMainWindows.Count - 1];
    if Result <> nil then
      Exit;
  end;
  Result := FindInSection(mnuMain, AName);
end;

function MainMenuGetMenuItems(Self: PQmMainMenu): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(mnuMain);
  except
    Result := nil;
  end;
end;

function MainMenuFindMenuItem(Self: PQmMainMenu; Name: PChar): PQmMenuItem; cdecl;
begin
  try
    Result := NewMenuItem(FindIDEMenuItem(StrPas(Name)));
  except
    Result := nil;
  end;
end;

{ Tool services }

type
  TGtkWidgetGetWindow = function(Widget: Pointer): Pointer; cdecl;
  TGdkX11DrawableGetXid = function(Drawable: Pointer): PtrUInt; cdecl;

{ The X11 window of the IDE's main window under the gtk2 widget set, where a
  form's handle is its GtkWindow; 0 elsewhere or before it is realized. }
function MainWindowX11Id: PtrUInt;
var
  Form: TCustomForm;
  Gtk, Gdk: TLibHandle;
  GetWindow: TGtkWidgetGetWindow;
  GetXid: TGdkX11DrawableGetXid;
  Window: Pointer;
begin
  Result := 0;
  if (WidgetSet = nil) or (WidgetSet.LCLPlatform <> lpGtk2) then
    Exit;
  Form := nil;
  if LazarusIDE <> nil then
    Form := LazarusIDE.GetMainBar;
  if Form = nil then
    Form := Application.MainForm;
  if (Form = nil) or not Form.HandleAllocated then
    Exit;
  // The process has gtk2 loaded already: these only take references.
  Gtk := LoadLibrary('libgtk-x11-2.0.so.0');
  Gdk := LoadLibrary('libgdk-x11-2.0.so.0');
  try
    if (Gtk = NilHandle) or (Gdk = NilHandle) then
      Exit;
    Pointer(GetWindow) := GetProcedureAddress(Gtk, 'gtk_widget_get_window');
    Pointer(GetXid) := GetProcedureAddress(Gdk, 'gdk_x11_drawable_get_xid');
    if (GetWindow = nil) or (GetXid = nil) then
      Exit;
    Window := GetWindow(Pointer(Form.Handle));
    if Window <> nil then
      Result := GetXid(Window);
  finally
    if Gdk <> NilHandle then
      UnloadLibrary(Gdk);
    if Gtk <> NilHandle then
      UnloadLibrary(Gtk);
  end;
end;

function ServicesGetParentHandle(Self: PQmToolServices): PtrUInt; cdecl;
begin
  try
    Result := MainWindowX11Id;
  except
    Result := 0;
  end;
  DebugLn(['Quillmap: IDE main window X11 id $', HexStr(Result, 8)]);
end;

function ServicesGetProjectName(Self: PQmToolServices): PChar; cdecl;
var
  Name: string;
begin
  Name := '';
  try
    if (LazarusIDE <> nil) and (LazarusIDE.ActiveProject <> nil) then
    begin
      if LazarusIDE.ActiveProject.MainFile <> nil then
        Name := LazarusIDE.ActiveProject.MainFile.GetFullFilename;
      if not FilenameIsAbsolute(Name) then
        Name := LazarusIDE.ActiveProject.ProjectInfoFile;
      // A project that was never saved has no file yet.
      if not FilenameIsAbsolute(Name) then
        Name := '';
    end;
  except
    Name := '';
  end;
  // Kept alive until the next call.
  Self^.ProjectName := Name;
  Result := PChar(Self^.ProjectName);
end;

function ServicesGetMainMenu(Self: PQmToolServices): PQmMainMenu; cdecl;
begin
  StaticAddRef(@MainMenuObject);
  Result := @MainMenuObject;
end;

function ServicesOpenFile(Self: PQmToolServices; FileName: PChar): Boolean; cdecl;
begin
  Result := False;
  try
    if (LazarusIDE <> nil) and (FileName <> nil) and (FileName^ <> #0) then
      Result := LazarusIDE.DoOpenEditorFile(StrPas(FileName), -1, -1, [ofAddToRecent]) = mrOk;
  except
    on E: Exception do
    begin
      DebugLn(['Quillmap: OpenFile failed: ', E.Message]);
      Result := False;
    end;
  end;
end;

procedure ServicesRaiseException(Self: PQmToolServices; Message: PChar); cdecl;
var
  Text: string;
begin
  if Message <> nil then
    Text := StrPas(Message)
  else
    Text := '';
  DebugLn(['Quillmap: ', Text]);
  try
    IDEMessageDialog(DialogCaption, Text, mtError, [mbOK]);
  except
    // Nothing may leave toward the C++ caller.
  end;
end;

{ The tables }

procedure InitVTables;
begin
  FillChar(MenuItemVTable, SizeOf(MenuItemVTable), 0);
  with MenuItemVTable do
  begin
    Slots[0] := @MenuItemAddRef;
    Slots[1] := @MenuItemRelease;
    Slots[2] := @IntfGetVersion;
    Slots[3] := @MenuItemGetParent;
    Slots[4] := @MenuItemGetIndex;
    Slots[5] := @MenuItemInsertItem;
  end;
  FillChar(MainMenuVTable, SizeOf(MainMenuVTable), 0);
  with MainMenuVTable do
  begin
    Slots[0] := @StaticAddRef;
    Slots[1] := @StaticRelease;
    Slots[2] := @IntfGetVersion;
    Slots[3] := @MainMenuGetMenuItems;
    Slots[4] := @MainMenuFindMenuItem;
  end;
  FillChar(ToolServicesVTable, SizeOf(ToolServicesVTable), 0);
  with ToolServicesVTable do
  begin
    Slots[0] := @ServicesGetParentHandle;
    Slots[1] := @ServicesGetProjectName;
    Slots[2] := @ServicesGetMainMenu;
    Slots[3] := @ServicesOpenFile;
    Slots[4] := @ServicesRaiseException;
  end;
  MainMenuObject.VTable := @MainMenuVTable.Slots[0];
  MainMenuObject.RefCount := 1;
  ToolServicesObject.VTable := @ToolServicesVTable.Slots[0];
  ToolServicesObject.ProjectName := '';
end;

{ Loading }

function ExpertName(Expert: PQmExpert): string;
var
  GetName: TQmStrFunc;
begin
  // Slot 3: GetName, after AddRef, Release and GetVersion.
  GetName := TQmStrFunc(Expert^.VTable[3]);
  Result := StrPas(GetName(Expert));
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
    TQmIntFunc(Expert^.VTable[1])(Expert); // Release: one expert only
  try
    DebugLn(['Quillmap: registered expert ', ExpertName(Expert)]);
  except
  end;
end;

function PackageDirectory: string;
var
  Pkg: TIDEPackage;
begin
  Result := '';
  if PackageEditingInterface = nil then
    Exit;
  Pkg := PackageEditingInterface.FindPackageWithName(PackageName);
  if Pkg <> nil then
    Result := Pkg.DirectoryExpanded;
end;

function QuillmapLibraryFileName: string;
var
  Candidates: TStringList;
  Dir: string;
  I: Integer;
begin
  Result := GetEnvironmentVariable('QUILLMAP_EXPERT_LIBRARY');
  if Result <> '' then
    Exit;
  Candidates := TStringList.Create;
  try
    Candidates.Add('/usr/local/lib/quillmap/' + LibraryName);
    Candidates.Add('/usr/lib/quillmap/' + LibraryName);
    Dir := PackageDirectory;
    if Dir <> '' then
    begin
      Dir := AppendPathDelim(Dir);
      Candidates.Add(Dir + LibraryName);
      // The package in Quillmap's source tree (ide/lazarus), built in build/.
      Candidates.Add(ResolveDots(Dir + '../../build/src/expert/' + LibraryName));
    end;
    for I := 0 to Candidates.Count - 1 do
      if FileExistsUTF8(Candidates[I]) then
        Exit(Candidates[I]);
  finally
    Candidates.Free;
  end;
  Result := '';
end;

{ Calls the entry point once. }
procedure StartExpert;
begin
  if Initialized or (InitExpert = nil) then
    Exit;
  Initialized := True;
  try
    InitExpert(@ToolServicesObject, @RegisterExpert, @TerminateProc);
  except
    on E: Exception do
      DebugLn(['Quillmap: ', EntryPointName, ' failed: ', E.Message]);
  end;
end;

type
  { Starts the expert once the IDE is idle with its main window shown. }
  TQmStarter = class
    Tries: Integer;
    procedure Idle(Sender: TObject; var Done: Boolean);
  end;

const
  // Idle rounds to wait for the main window before starting without it.
  MaxStartTries = 200;

function MainBarShown: Boolean;
var
  Form: TCustomForm;
begin
  Form := nil;
  if LazarusIDE <> nil then
    Form := LazarusIDE.GetMainBar;
  if Form = nil then
    Form := Application.MainForm;
  Result := (Form <> nil) and Form.Visible and Form.HandleAllocated;
end;

procedure TQmStarter.Idle(Sender: TObject; var Done: Boolean);
begin
  Inc(Tries);
  if not MainBarShown and (Tries < MaxStartTries) then
    Exit;
  Application.RemoveOnIdleHandler(@Idle);
  StartExpert;
end;

var
  Starter: TQmStarter = nil;

procedure Register;
var
  FileName: string;
begin
  if LibHandle <> NilHandle then
    Exit;
  FileName := QuillmapLibraryFileName;
  if FileName = '' then
  begin
    DebugLn(['Quillmap: ', LibraryName, ' not found (set QUILLMAP_EXPERT_LIBRARY,',
      ' or install it in /usr/local/lib/quillmap or /usr/lib/quillmap)']);
    Exit;
  end;
  LibHandle := LoadLibrary(FileName);
  if LibHandle = NilHandle then
  begin
    DebugLn(['Quillmap: cannot load ', FileName, ': ', GetLoadErrorStr]);
    Exit;
  end;
  Pointer(InitExpert) := GetProcedureAddress(LibHandle, EntryPointName);
  if InitExpert = nil then
  begin
    DebugLn(['Quillmap: ', FileName, ' has no ', EntryPointName]);
    Exit;
  end;
  DebugLn(['Quillmap: loaded ', FileName]);
  // The IDE's main window gets its X11 window when the IDE shows it, after
  // the packages are registered: the entry point runs at the first idle time
  // after that (the expert reads the window once and adds its menu item).
  if MainWindowX11Id <> 0 then
    StartExpert
  else
  begin
    Starter := TQmStarter.Create;
    Application.AddOnIdleHandler(@Starter.Idle);
  end;
end;

procedure FinalizeExpert;
var
  I: Integer;
begin
  if Starter <> nil then
  begin
    Application.RemoveOnIdleHandler(@Starter.Idle);
    FreeAndNil(Starter);
  end;
  if Assigned(TerminateProc) then
  try
    TerminateProc();
  except
  end;
  TerminateProc := nil;
  if RegisteredExpert <> nil then
  try
    TQmIntFunc(RegisteredExpert^.VTable[1])(RegisteredExpert); // Release
  except
  end;
  RegisteredExpert := nil;
  // The library stays loaded: its static objects (Qt) end with the process.
  if ClickHandlers <> nil then
  begin
    for I := 0 to ClickHandlers.Count - 1 do
      TObject(ClickHandlers[I]).Free;
    FreeAndNil(ClickHandlers);
  end;
end;

initialization
  InitVTables;
  ClickHandlers := TList.Create;

finalization
  FinalizeExpert;

end.
