{ Quillmap's IDE expert hosted in the Lazarus IDE: the host of
  QuillmapExpertAbi made of the IDE's menus, editor and messages. }
unit QuillmapExpertReg;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Forms, Controls, Dialogs, dynlibs, LazFileUtils,
  LazLoggerBase, InterfaceBase, LCLPlatformDef, MenuIntf, LazIDEIntf,
  PackageIntf, IDEDialogs, QuillmapExpertAbi;

procedure Register;

{ The library that is loaded: QUILLMAP_EXPERT_LIBRARY, else the installed
  copies (~/.local, /usr/local, /usr), else the one beside the package (or
  in the source tree's build). }
function QuillmapLibraryFileName: string;

implementation

const
  PackageName = 'quillmap_expert';
  DialogCaption = 'Quillmap';

type
  { The IDE's click handler of an inserted item: it calls the library's. }
  TQmClickHandler = class
  public
    OnClick: TQmMenuClickEvent;
    procedure Click(Sender: TObject);
  end;

  TLazarusHost = class(TQmHost)
  public
    function MainMenuReady: Boolean; override;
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
    procedure Log(const Message: string); override;
  end;

var
  ClickHandlers: TList = nil;

procedure TQmClickHandler.Click(Sender: TObject);
begin
  CallClick(OnClick, Sender);
end;

{ Menus }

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

{ The IDE's main window }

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

{ TLazarusHost }

function TLazarusHost.MainMenuReady: Boolean;
begin
  Result := mnuMain <> nil;
end;

function TLazarusHost.MenuItems: TObject;
begin
  Result := mnuMain;
end;

function TLazarusHost.FindMenuItem(const AName: string): TObject;
begin
  Result := FindIDEMenuItem(AName);
end;

function TLazarusHost.ItemParent(Item: TObject): TObject;
begin
  Result := (Item as TIDEMenuItem).Section;
end;

function TLazarusHost.ItemIndex(Item: TObject): Integer;
begin
  Result := (Item as TIDEMenuItem).SectionIndex;
end;

function TLazarusHost.InsertItem(Item: TObject; Index: Integer; const Caption, AName,
  Hint: string; ShortCut, Context, GroupIndex, Flags: Integer;
  const OnClick: TQmMenuClickEvent): TObject;
var
  Section: TIDEMenuSection;
  Command: TIDEMenuCommand;
  Handler: TQmClickHandler;
begin
  Result := nil;
  // Only a section (a menu or a part of one) holds items.
  if not (Item is TIDEMenuSection) then
    Exit;
  Section := TIDEMenuSection(Item);
  Handler := TQmClickHandler.Create;
  Handler.OnClick := OnClick;
  ClickHandlers.Add(Handler);
  Command := TIDEMenuCommand.Create(AName);
  Command.Caption := Caption;
  Command.Hint := Hint;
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
  Result := Command;
end;

function TLazarusHost.ParentHandle: PtrUInt;
begin
  Result := MainWindowX11Id;
  DebugLn(['Quillmap: IDE main window X11 id $', HexStr(Result, 8)]);
end;

function TLazarusHost.ProjectName: string;
begin
  Result := '';
  if (LazarusIDE = nil) or (LazarusIDE.ActiveProject = nil) then
    Exit;
  if LazarusIDE.ActiveProject.MainFile <> nil then
    Result := LazarusIDE.ActiveProject.MainFile.GetFullFilename;
  if not FilenameIsAbsolute(Result) then
    Result := LazarusIDE.ActiveProject.ProjectInfoFile;
  // A project that was never saved has no file yet.
  if not FilenameIsAbsolute(Result) then
    Result := '';
end;

function TLazarusHost.OpenFile(const FileName: string): Boolean;
begin
  Result := (LazarusIDE <> nil) and
    (LazarusIDE.DoOpenEditorFile(FileName, -1, -1, [ofAddToRecent]) = mrOk);
end;

procedure TLazarusHost.ReportError(const Message: string);
begin
  DebugLn(['Quillmap: ', Message]);
  IDEMessageDialog(DialogCaption, Message, mtError, [mbOK]);
end;

procedure TLazarusHost.Log(const Message: string);
begin
  DebugLn(['Quillmap: ', Message]);
end;

{ Loading }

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
    // A user's own install (cmake --install --prefix ~/.local) before the
    // system's.
    if GetUserDir <> '' then
      Candidates.Add(AppendPathDelim(GetUserDir) + '.local/lib/quillmap/' + LibraryName);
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
  FileName, Failure: string;
begin
  if Host <> nil then
    Exit;
  FileName := QuillmapLibraryFileName;
  if FileName = '' then
  begin
    DebugLn(['Quillmap: ', LibraryName, ' not found (set QUILLMAP_EXPERT_LIBRARY,',
      ' or install it in ~/.local/lib/quillmap, /usr/local/lib/quillmap or /usr/lib/quillmap)']);
    Exit;
  end;
  Failure := LoadExpertLibrary(FileName);
  if Failure <> '' then
  begin
    DebugLn(['Quillmap: ', Failure]);
    Exit;
  end;
  DebugLn(['Quillmap: loaded ', FileName]);
  Host := TLazarusHost.Create;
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

procedure FinalizeLazarusHost;
var
  I: Integer;
begin
  if Starter <> nil then
  begin
    Application.RemoveOnIdleHandler(@Starter.Idle);
    FreeAndNil(Starter);
  end;
  FinalizeExpert;
  if ClickHandlers <> nil then
  begin
    for I := 0 to ClickHandlers.Count - 1 do
      TObject(ClickHandlers[I]).Free;
    FreeAndNil(ClickHandlers);
  end;
  FreeAndNil(Host);
end;

initialization
  ClickHandlers := TList.Create;

finalization
  FinalizeLazarusHost;

end.
