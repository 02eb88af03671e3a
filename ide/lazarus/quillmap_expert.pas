{ This file was automatically created by Lazarus. Do not edit!
  This source is only used to compile and install the package.
 }

unit quillmap_expert;

{$warn 5023 off : no warning about unused units}
interface

uses
  QuillmapExpertReg, QuillmapExpertAbi, LazarusPackageIntf;

implementation

procedure Register;
begin
  RegisterUnit('QuillmapExpertReg', @QuillmapExpertReg.Register);
end;

initialization
  RegisterPackage('quillmap_expert', @Register);
end.
