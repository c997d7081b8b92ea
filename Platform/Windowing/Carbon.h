#pragma once

#include "CoreFoundation.h"
#include "MacTypes.h"

// The windowing toolbox the dialogs are written against: windows made from
// window descriptions, controls addressed by (signature, number), event
// handlers, control actions, pop-up menus, application-modal loops, the
// window port, standard alerts and theme cursors.
//
// Conventions:
// - Every object lives in one process-wide windowing state (WindowingCore.h),
//   shared by the host program and every bundle; a backend shows it (on
//   screen, scripted for tests, or as text on standard error).
// - Rectangles are top, left, bottom, right with right and bottom exclusive;
//   window content ("local") coordinates have (0, 0) at the content's
//   top-left, global coordinates are screen coordinates.
// - Status 0 is success and eventNotHandledErr passes an event on; every other
//   failure is some non-zero status.
// - Strings cross this interface as CFStrings; the state keeps UTF-8 copies,
//   so no CFString is ever shared between modules.
// - Everything runs on one thread. A call on a disposed window or control is
//   harmless: it is recorded as a protocol violation and fails.

struct OpaqueWindowPtr;
struct OpaqueControlRef;
struct OpaqueMenuRef;
struct OpaqueEventRef;
struct OpaqueEventHandlerRef;
struct OpaqueEventHandlerCallRef;
struct OpaqueEventTargetRef;
struct OpaqueIBNibRef;
struct OpaqueWindowGroupRef;
struct OpaqueDialogPtr;
struct OpaqueGrafPort;

typedef OpaqueWindowPtr* WindowRef;
typedef OpaqueControlRef* ControlRef;
typedef OpaqueMenuRef* MenuRef;
typedef OpaqueEventRef* EventRef;
typedef OpaqueEventHandlerRef* EventHandlerRef;
typedef OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef OpaqueEventTargetRef* EventTargetRef;
typedef OpaqueIBNibRef* IBNibRef;
typedef OpaqueWindowGroupRef* WindowGroupRef;
typedef OpaqueDialogPtr* DialogRef;
typedef OpaqueGrafPort* GrafPtr;
typedef GrafPtr CGrafPtr;

typedef SInt16 ControlPartCode;
typedef SInt16 ControlFocusPart;
typedef SInt16 DialogItemIndex;
typedef SInt16 DialogItemType;
typedef SInt16 AlertType;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuItemAttributes;
typedef UInt32 MenuCommand;
typedef UInt32 WindowClass;
typedef UInt16 WindowRegionCode;
typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef unsigned long ByteCount;
typedef long Size;
typedef UInt32 ResType;
typedef UInt32 OptionBits;
typedef SInt32 ThemeCursor;
typedef char** Handle;

constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventParameterNotFoundErr = -9870;
constexpr OSStatus errUnknownControl = -30584;
constexpr OSStatus errInvalidWindowRef = -5600;
constexpr OSStatus errDisposedReference = -5601;
constexpr OSStatus errControlPropertyNotFound = -5603;
constexpr OSStatus errMenuItemNotFound = -5620;
constexpr OSStatus errInvalidPartCode = -30588;
constexpr OSStatus errDescriptionNotFound = -10960;
constexpr OSStatus errUnknownWindowName = -10961;

#ifndef WENDALE_QUICKDRAW_RECT
#define WENDALE_QUICKDRAW_RECT // the plug-in protocol (PluginAPI.h) shares it
extern "C"
{
	typedef struct Rect
	{
		int16_t top, left, bottom, right;
	} Rect;
}
#endif

struct Point
{
	SInt16 v;
	SInt16 h;
};

struct ControlID
{
	OSType signature;
	SInt32 id;
};

struct ControlKind
{
	OSType signature;
	OSType kind;
};

struct EventTypeSpec
{
	UInt32 eventClass;
	UInt32 eventKind;
};

struct HICommand
{
	UInt32 attributes;
	UInt32 commandID;
	struct
	{
		MenuRef menuRef;
		MenuItemIndex menuItemIndex;
	} menu;
};

struct AlertStdCFStringAlertParamRec
{
	UInt32 version;
	Boolean movable;
	Boolean helpButton;
	CFStringRef defaultText;
	CFStringRef cancelText;
	CFStringRef otherText;
	SInt16 defaultButton;
	SInt16 cancelButton;
	UInt16 position;
	OptionBits flags;
};

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef callRef, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef void (*ControlActionProcPtr)(ControlRef control, ControlPartCode part);
typedef ControlActionProcPtr ControlActionUPP;
typedef Boolean (*ModalFilterProcPtr)(DialogRef, void*, DialogItemIndex*);
typedef ModalFilterProcPtr ModalFilterUPP;

// Event classes, kinds, parameters and their types.
enum : UInt32 {
	kEventClassCommand = MakeFourCharCode("cmds"),
	kEventClassMouse = MakeFourCharCode("mous"),
	kEventClassWindow = MakeFourCharCode("wind"),
	kEventCommandProcess = 1,
	kEventMouseDown = 1,
	kEventMouseUp = 2,
	kEventMouseMoved = 5,
	kEventMouseDragged = 6,
	kEventWindowBoundsChanged = 27,
	kEventWindowResizeCompleted = 29,
	kEventWindowGetMinimumSize = 81,
	kEventWindowGetMaximumSize = 82,
	kEventParamDirectObject = MakeFourCharCode("----"),
	kEventParamAttributes = MakeFourCharCode("attr"),
	kEventParamDimensions = MakeFourCharCode("dims"),
	kEventParamMouseLocation = MakeFourCharCode("mloc"),
	typeHICommand = MakeFourCharCode("hcmd"),
	typeUInt32 = MakeFourCharCode("magn"),
	typeQDPoint = MakeFourCharCode("QDpt"),
	// Bounds-changed attributes.
	kWindowBoundsChangeUserDrag = 1u << 0,
	kWindowBoundsChangeUserResize = 1u << 1,
	kWindowBoundsChangeSizeChanged = 1u << 2,
	kWindowBoundsChangeOriginChanged = 1u << 3
};

// Commands the toolbox itself knows.
enum : UInt32 { kHICommandOK = MakeFourCharCode("ok  "), kHICommandCancel = MakeFourCharCode("not!") };

// Control kinds, data tags and part codes.
enum : OSType {
	kControlKindSignatureApple = MakeFourCharCode("appl"),
	kControlKindPushButton = MakeFourCharCode("push"),
	kControlKindCheckBox = MakeFourCharCode("chbx"),
	kControlKindRadioButton = MakeFourCharCode("rdio"),
	kControlKindSlider = MakeFourCharCode("slid"),
	kControlKindLittleArrows = MakeFourCharCode("larr"),
	kControlKindPopupButton = MakeFourCharCode("popb"),
	kControlKindStaticText = MakeFourCharCode("stxt"),
	kControlKindHIStaticTextBox = MakeFourCharCode("stbx"),
	kControlKindEditUnicodeText = MakeFourCharCode("eutx"),
	kControlKindUserPane = MakeFourCharCode("upan"),
	kControlKindGroupBox = MakeFourCharCode("grpb"),
	kControlKindSeparator = MakeFourCharCode("sepa"),
	kControlStaticTextCFStringTag = MakeFourCharCode("cfst"),
	kControlEditTextCFStringTag = MakeFourCharCode("cfst")
};
enum : ControlPartCode { kControlUpButtonPart = 20, kControlDownButtonPart = 21, kControlIndicatorPart = 129 };

enum : WindowClass { kMovableModalWindowClass = 3 };
enum : WindowRegionCode { kWindowContentRgn = 33, kWindowGlobalPortRgn = 40 };
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2 };
enum : DialogItemIndex { kAlertStdAlertOKButton = 1, kAlertStdAlertCancelButton = 2 };
enum : UInt16 { kWindowDefaultPosition = 0 };
enum : UInt32 { kStdCFStringAlertVersionOne = 1 };
enum : ThemeCursor { kThemeArrowCursor = 0, kThemeClosedHandCursor = 8, kThemeOpenHandCursor = 9 };

// Window descriptions. The description named N is the file "N.wdesc.xml" in
// the bundle's resources folder (or in the folder tests set with
// Windowing::SetDescriptionFolder). Windows are created hidden.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* nib);
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* window);
void DisposeNibReference(IBNibRef nib);

// Windows, groups and application-modal loops.
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
// Hides the window and removes its handlers; its memory lives on until no
// loop or event dispatch for it is running.
void DisposeWindow(WindowRef window);
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
// Dispatches events to the window's handlers until QuitAppModalLoopForWindow.
// Loops nest (an alert inside a dialog).
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
EventTargetRef GetWindowEventTarget(WindowRef window);
// The content rectangle in local coordinates (top = left = 0); null on failure.
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
// kWindowGlobalPortRgn and kWindowContentRgn: the content rectangle in global coordinates.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
// Programmatic moves and sizes send a bounds-changed event without the user bits.
void MoveWindow(WindowRef window, SInt16 left, SInt16 top, Boolean front);
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean update);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// Marks the rectangle for redrawing from the port surface; never erases it.
OSStatus InvalWindowRect(WindowRef window, Rect const* bounds);

// The QuickDraw port: every window has a persistent RGB surface the size of
// its content. The current port is reset when its window is disposed.
CGrafPtr GetWindowPort(WindowRef window);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
void SetPortWindowPort(WindowRef window);
// Global to the current port's local coordinates.
void GlobalToLocal(Point* point);
void LocalToGlobal(Point* point);
// The pointer position now, in global coordinates.
void GetGlobalMouse(Point* point);

// Events. Handlers of one target run newest first; eventNotHandledErr passes
// the event on.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr procedure);
void DisposeEventHandlerUPP(EventHandlerUPP procedure);
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount typeCount,
							 EventTypeSpec const* types, void* userData, EventHandlerRef* handlerRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
// Copies min(bufferSize, actual size) bytes; the name and (unless it is null)
// the type must match.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* actualType,
						   ByteCount bufferSize, ByteCount* actualSize, void* data);
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size, void const* data);

// Controls.
OSStatus GetControlByID(WindowRef window, ControlID const* id, ControlRef* control);
OSStatus GetControlID(ControlRef control, ControlID* id);
// Windows from descriptions are not item-list dialogs: this always fails.
OSStatus GetDialogItemAsControl(DialogRef dialog, SInt16 index, ControlRef* control);
// Always yields an empty rectangle and no handle, for the same reason.
void GetDialogItem(DialogRef dialog, DialogItemIndex index, DialogItemType* type, Handle* item, Rect* bounds);
OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
Boolean IsControlActive(ControlRef control);
OSStatus ShowControl(ControlRef control);
OSStatus HideControl(ControlRef control);
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* control);
OSStatus GetControlKind(ControlRef control, ControlKind* kind);
// 'cfst' data of static and edit texts: a CFStringRef of sizeof(CFStringRef)
// bytes. Setting copies the text; getting hands a new string to the caller.
OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, void const* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* data,
						Size* actualSize);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
void Draw1Control(ControlRef control);
void DrawControls(WindowRef window);
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void MoveControl(ControlRef control, SInt16 left, SInt16 top);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);
// Values are pinned to [minimum, maximum]; changing a limit pins the value again.
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMinimum(ControlRef control);
SInt32 GetControl32BitMaximum(ControlRef control);
SInt16 GetControlMinimum(ControlRef control);
SInt16 GetControlMaximum(ControlRef control);
SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
MenuRef GetControlPopupMenuHandle(ControlRef control);
ControlActionUPP NewControlActionUPP(ControlActionProcPtr procedure);
void DisposeControlActionUPP(ControlActionUPP procedure);
void SetControlAction(ControlRef control, ControlActionUPP action);

// Menus of pop-up buttons; items are numbered from 1.
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
										MenuItemAttributes attributes, MenuCommand command);
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
										MenuCommand command, MenuItemIndex* newItem);
void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
UInt16 CountMenuItems(MenuRef menu);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* text);

// Standard alerts. The error text is the main text, the explanation is shown
// below it. Running an alert disposes of it.
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* parameters, UInt32 version);
OSStatus CreateStandardAlert(AlertType type, CFStringRef error, CFStringRef explanation,
							 AlertStdCFStringAlertParamRec const* parameters, DialogRef* alert);
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filter, DialogItemIndex* itemHit);

// The pointer's shape.
OSStatus SetThemeCursor(ThemeCursor cursor);
