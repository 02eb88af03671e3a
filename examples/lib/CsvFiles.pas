unit CsvFiles;

{ Reading and writing of semicolon-separated files. A field that holds a
  semicolon or a double quote is written between double quotes, and its own
  double quotes are doubled. }

interface

uses
  Classes;

type
  TCsvReader = class
  private
    FLines: TStringList;
    FFields: TStringList;
    FLine: Integer;
  public
    constructor Create(const FileName: string);
    destructor Destroy; override;
    function Next: Boolean;
    function Field(Index: Integer): string;
  end;

function CsvLine(const Fields: array of string): string;

implementation

uses
  SysUtils, TextUtils;

const
  Separator = ';';
  Quote = '"';

constructor TCsvReader.Create(const FileName: string);
begin
  inherited Create;
  FLines := TStringList.Create;
  FLines.LoadFromFile(FileName);
  FFields := TStringList.Create;
  FFields.Delimiter := Separator;
  FFields.QuoteChar := Quote;
  FLine := -1;
end;

destructor TCsvReader.Destroy;
begin
  FFields.Free;
  FLines.Free;
  inherited;
end;

function TCsvReader.Next: Boolean;
begin
  Inc(FLine);
  Result := FLine < FLines.Count;
  if Result then
    FFields.DelimitedText := FLines[FLine];
end;

function TCsvReader.Field(Index: Integer): string;
begin
  if Index < FFields.Count then
    Result := FFields[Index]
  else
    Result := '';
end;

function CsvLine(const Fields: array of string): string;
var
  I: Integer;
begin
  Result := '';
  for I := Low(Fields) to High(Fields) do
  begin
    if I > Low(Fields) then
      Result := Result + Separator;
    if (Pos(Separator, Fields[I]) > 0) or (Pos(Quote, Fields[I]) > 0) then
      Result := Result + AnsiQuotedStr(Fields[I], Quote)
    else
      Result := Result + Fields[I];
  end;
end;

end.
