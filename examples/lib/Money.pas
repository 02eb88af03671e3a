unit Money;

{ Arithmetic and display of amounts held in cents. }

interface

uses
  SysUtils, StockTypes;

function AddMoney(A, B: TMoney): TMoney;
function FormatMoney(Amount: TMoney): string;

implementation

uses
  TextUtils;

function AddMoney(A, B: TMoney): TMoney;
begin
  Result := A + B;
end;

function FormatMoney(Amount: TMoney): string;
begin
  (* Always two decimals and a point, whatever the locale says:
     the café's printer expects it. *)
  Result := Format('%d.%.2d', [Amount div 100, Abs(Amount mod 100)]);
  Result := PadRight(Result, 10);
end;

end.
