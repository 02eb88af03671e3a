#pragma once
// The IDE's expert interface, as the IDE side implements it and the expert
// library calls it: abstract classes whose virtual functions are the slots,
// in the order the IDE lays them out. An IDE (our Lazarus package, or the
// tests' fake IDE) implements the services, the main menu and the menu items;
// the library implements the expert. Nothing here but plain C types crosses
// the boundary, so that an IDE built by another compiler can take part: the
// strings are NUL-terminated UTF-8, valid until the next call on the same
// object, and every object is reference-counted.

#include <cstdint>

namespace quillmap::ide {

// The reference-counted base of every interface. A new object holds one
// reference; Release frees it when the count reaches 0.
class TInterface {
 public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  // The interface version of this IDE: 2.
  virtual int32_t GetVersion() = 0;

 protected:
  // Only Release ends an interface.
  ~TInterface() = default;
};

// The IDE's style of experts.
enum TExpertStyle : int32_t { esStandard = 0, esForm = 1, esProject = 2, esAddIn = 3 };

// The state of an expert's menu entry, a set.
enum TExpertState : int32_t { esEnabled = 1 << 0, esChecked = 1 << 1 };

// An icon handle of the library's (what GetGlyph returns): an opaque value
// the IDE may show or ignore.
using TIconHandle = const void*;

class TIExpert : public TInterface {
 public:
  virtual const char* GetName() = 0;
  virtual const char* GetAuthor() = 0;
  virtual const char* GetComment() = 0;
  virtual const char* GetPage() = 0;
  virtual TIconHandle GetGlyph() = 0;
  virtual TExpertStyle GetStyle() = 0;
  virtual int32_t GetState() = 0;  // TExpertState bits
  virtual const char* GetIDString() = 0;
  virtual const char* GetMenuText() = 0;
  virtual void Execute() = 0;

 protected:
  ~TIExpert() = default;
};

class TIMenuItemIntf;

// A menu item's flags, a set.
enum TIMenuFlag : int32_t {
  mfInvalid = 1 << 0,
  mfEnabled = 1 << 1,
  mfVisible = 1 << 2,
  mfChecked = 1 << 3,
  mfBreak = 1 << 4,
  mfBarBreak = 1 << 5,
  mfRadioItem = 1 << 6,
};

// A click handler: the object and its code, called with the clicked item.
struct TIMenuClickEvent {
  void (*Code)(void* data, TIMenuItemIntf* sender);
  void* Data;
};

class TIMenuItemIntf : public TInterface {
 public:
  // The menu that holds this item (a new reference), or null.
  virtual TIMenuItemIntf* GetParent() = 0;
  // Its position within that menu.
  virtual int32_t GetIndex() = 0;
  // Inserts an item into this menu at index; a new reference to it, or null
  // when the IDE refuses.
  virtual TIMenuItemIntf* InsertItem(int32_t index, const char* caption, const char* name, const char* hint,
                                     int32_t shortCut, int32_t context, int32_t groupIndex, int32_t flags,
                                     TIMenuClickEvent onClick) = 0;

 protected:
  ~TIMenuItemIntf() = default;
};

class TIMainMenuIntf : public TInterface {
 public:
  // The top-level items (a new reference), or null.
  virtual TIMenuItemIntf* GetMenuItems() = 0;
  // The item of that component name anywhere in the menus (a new
  // reference), or null.
  virtual TIMenuItemIntf* FindMenuItem(const char* name) = 0;

 protected:
  ~TIMainMenuIntf() = default;
};

class TIToolServices {
 public:
  // The IDE's main window (an X11 window id, 0 when it has none).
  virtual uintptr_t GetParentHandle() = 0;
  // The project open in the IDE, a full file name; empty when none.
  virtual const char* GetProjectName() = 0;
  // The main menu (a new reference), or null.
  virtual TIMainMenuIntf* GetMainMenu() = 0;
  // Opens the file in the IDE's editor; true when it did.
  virtual bool OpenFile(const char* fileName) = 0;
  // Hands an error message to the IDE, which reports it.
  virtual void RaiseException(const char* message) = 0;

 protected:
  ~TIToolServices() = default;
};

// What the IDE gives the entry point.
using TExpertRegisterProc = bool (*)(TIExpert* expert);
using TExpertTerminateProc = void (*)();

}  // namespace quillmap::ide

// The library's one export. Returns true in every case.
extern "C" bool INITEXPERT0016(quillmap::ide::TIToolServices* toolServices,
                               quillmap::ide::TExpertRegisterProc registerProc,
                               quillmap::ide::TExpertTerminateProc* terminate);
