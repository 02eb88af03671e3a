unit NullLog;

{ Release builds: the log does nothing. }

interface

procedure LogEvent(const Msg: string);

implementation

procedure LogEvent(const Msg: string);
begin
end;

end.
