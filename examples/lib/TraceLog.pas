unit TraceLog;

{ Debug builds: every change of the stock is written to the debugger's output. }

interface

procedure LogEvent(const Msg: string);

implementation

uses
  Windows, SysUtils;

procedure LogEvent(const Msg: string);
begin
  OutputDebugString(PChar(FormatDateTime('hh:nn:ss', Now) + ' ' + Msg));
end;

end.
