unit Settings;

{ Where the café's data lives, read once from the program's INI file. }

interface

uses
  Classes;

type
  TAppSettings = class
  private
    FDataFile: string;
    FCurrency: string;
  public
    procedure Load;
    property DataFile: string read FDataFile;
    property Currency: string read FCurrency;
  end;

function AppSettings: TAppSettings;

implementation

uses
  Windows, SysUtils, TextUtils;

var
  TheSettings: TAppSettings = nil;

function AppSettings: TAppSettings;
begin
  if TheSettings = nil then
  begin
    TheSettings := TAppSettings.Create;
    TheSettings.Load;
  end;
  Result := TheSettings;
end;

procedure TAppSettings.Load;
begin
  FDataFile := ChangeFileExt(ParamStr(0), '.csv');
  FCurrency := 'EUR';
end;

initialization

finalization
  TheSettings.Free;
end.
