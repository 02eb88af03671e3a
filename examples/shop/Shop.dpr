program Shop;

{ The shop's back office: orders, customers and their invoices, and the
  monthly report. Delphi refuses to build it: Orders, Customers and
  Invoices name each other in their interface sections. }

uses
  SysUtils,
  Orders,
  Customers,
  Invoices,
  Reports;

begin
  WriteLn(MonthlyReport(Now));
end.
