unit TextUtils;

{ Small text helpers. The file name is in lower case while the programs write
  TextUtils: unit names are matched to file names whatever their case. }

interface

uses
  SysUtils;

function PadRight(const S: string; Width: Integer): string;
function TidyName(const S: string): string;

implementation

uses
  Windows;

function PadRight(const S: string; Width: Integer): string;
begin
  Result := S;
  while Length(Result) < Width do
    Result := Result + ' ';
end;

function TidyName(const S: string): string;
begin
  // "crème brûlée" and "CRÈME BRÛLÉE" are the same article: keep one spelling.
  Result := Trim(S);
  if Result <> '' then
    CharUpperBuff(@Result[1], 1);
end;

end.
