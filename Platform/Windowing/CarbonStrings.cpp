/*
 * Implements the toolbox calls whose arguments or results are CFStrings by converting each one to
 * or from a UTF-8 std::string at the boundary. The work itself is handed to the Windowing
 * functions that take plain text. Nib references are also built here: the resources folder is
 * found, a description file named after the nib is loaded into a heap OpaqueIBNibRef, and that
 * pointer is the IBNibRef the caller later passes to DisposeNibReference. Strings handed back to
 * the caller are newly created CFStrings that the caller owns.
 */
#include <memory>
#include <vector>

#include "WindowingCore.h"
#include "WindowingStrings.h"

// The toolbox calls that take or give platform strings. This file is linked
// into each module that uses the toolbox, so that every CFString is made and
// released by its own module; the shared state sees UTF-8 copies only.

namespace
{
	// Works in two passes. The first measures the UTF-8 byte count with a null buffer, and the
	// second fills a buffer of that size. Characters that cannot be converted become '?', and a
	// null string gives an empty text.
	std::string ToText(CFStringRef string)
	{
		if (string == nullptr)
			return std::string();
		CFIndex const length = CFStringGetLength(string);
		CFIndex needed = 0;
		CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0, &needed);
		std::vector<UInt8> bytes(static_cast<size_t>(needed) + 1);
		CFIndex used = 0;
		CFStringGetBytes(string, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, bytes.data(), needed,
						 &used);
		// Only the bytes actually written are kept, so the spare slot at the end of the buffer
		// never reaches the result.
		return std::string(bytes.begin(), bytes.begin() + used);
	}

	CFStringRef ToString(std::string const& text)
	{
		// Follows the Create rule, so the caller owns the returned CFString and must release it.
		return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(text.data()),
									   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
	}

	std::string ResourcesFolder(CFBundleRef bundle)
	{
		// A description folder set in the shared state overrides the bundle, so a null bundle
		// still works when such a folder is set.
		if (!Windowing::GetDescriptionFolder().empty())
			return Windowing::GetDescriptionFolder();
		if (bundle == nullptr)
			return std::string();
		CFURLRef const url = CFBundleCopyResourcesDirectoryURL(bundle);
		if (url == nullptr)
			return std::string();
		// The path must fit in 4096 bytes. A longer path makes CFURLGetFileSystemRepresentation
		// fail, and the folder then comes back empty.
		std::vector<UInt8> path(4096);
		Boolean const ok = CFURLGetFileSystemRepresentation(url, true, path.data(), static_cast<CFIndex>(path.size()));
		CFRelease(url);
		return ok ? std::string(reinterpret_cast<char const*>(path.data())) : std::string();
	}
}

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef name, IBNibRef* nib)
{
	if (name == nullptr || nib == nullptr)
		return paramErr;
	std::string const folder = ResourcesFolder(bundle);
	// An empty folder means neither an override nor a bundle resources directory was found.
	if (folder.empty())
		return errDescriptionNotFound;
	auto made = std::make_unique<OpaqueIBNibRef>();
	made->name = ToText(name);
	std::string message;
	// For the name "Main" and the folder /R, this loads /R/Main.wdesc.xml. The error text left in
	// message is dropped.
	OSStatus const status = Windowing::LoadDescriptions(folder + "/" + made->name + ".wdesc.xml", *made, message);
	// On failure the unique_ptr frees the partly loaded nib, and *nib is left untouched.
	if (status != noErr)
		return status;
	*nib = made.release();
	return noErr;
}

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* window)
{
	if (nib == nullptr || windowName == nullptr)
		return paramErr;
	return Windowing::CreateWindowFromDescription(*nib, ToText(windowName), window);
}

void DisposeNibReference(IBNibRef nib)
{
	// Windows made from this nib copied their fields out of it, so deleting it does not touch
	// them.
	delete nib;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
	return Windowing::SetWindowTitle(window, ToText(title));
}

OSStatus SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size, void const* data)
{
	// Only the static-text CFString tag is accepted, with a size of exactly one CFStringRef. Here
	// data points at a CFStringRef, not at the characters.
	if (tag != kControlStaticTextCFStringTag || size != static_cast<Size>(sizeof(CFStringRef)) || data == nullptr)
		return errControlPropertyNotFound;
	return Windowing::SetControlText(control, ToText(*static_cast<CFStringRef const*>(data)));
}

OSStatus GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize, void* data, Size* actualSize)
{
	if (tag != kControlStaticTextCFStringTag)
		return errControlPropertyNotFound;
	std::string text;
	OSStatus const status = Windowing::GetControlText(control, text);
	if (status != noErr)
		return status;
	// actualSize is set only on success, and always to the size of a CFStringRef. The string is
	// created only when the buffer can hold one, and the caller then owns it.
	if (actualSize != nullptr)
		*actualSize = sizeof(CFStringRef);
	if (data != nullptr && bufferSize >= static_cast<Size>(sizeof(CFStringRef)))
		*static_cast<CFStringRef*>(data) = ToString(text);
	return noErr;
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title)
{
	return Windowing::SetControlTitle(control, ToText(title));
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem, MenuItemAttributes,
										MenuCommand)
{
	return Windowing::InsertMenuItem(menu, ToText(text), afterItem);
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes, MenuCommand,
										MenuItemIndex* newItem)
{
	// Appending inserts after the current last item. With 3 items, after is 3, the text lands at
	// zero-based index 3, and newItem reports 4, the new one-based item number.
	MenuItemIndex const after = CountMenuItems(menu);
	OSStatus const status = Windowing::InsertMenuItem(menu, ToText(text), after);
	if (status == noErr && newItem != nullptr)
		*newItem = static_cast<MenuItemIndex>(after + 1);
	return status;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* text)
{
	if (text == nullptr)
		return paramErr;
	std::string copied;
	OSStatus const status = Windowing::CopyMenuItem(menu, item, copied);
	if (status == noErr)
		*text = ToString(copied);
	return status;
}

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* parameters, UInt32 version)
{
	if (parameters == nullptr)
		return paramErr;
	*parameters = AlertStdCFStringAlertParamRec{};
	parameters->version = version;
	parameters->movable = false;
	parameters->defaultButton = kAlertStdAlertOKButton;
	parameters->position = kWindowDefaultPosition;
	return noErr;
}

OSStatus CreateStandardAlert(AlertType type, CFStringRef error, CFStringRef explanation,
							 AlertStdCFStringAlertParamRec const* parameters, DialogRef* alert)
{
	Windowing::Alert made;
	made.type = type;
	made.title = ToText(error);
	made.message = ToText(explanation);
	made.defaultText = "OK";
	if (parameters != nullptr)
	{
		if (parameters->defaultText != nullptr)
			made.defaultText = ToText(parameters->defaultText);
		if (parameters->cancelText != nullptr)
			made.cancelText = ToText(parameters->cancelText);
		// A zero default button falls back to the OK button. The cancel button index counts only
		// when cancel text was given; otherwise it is 0.
		made.defaultButton =
			parameters->defaultButton != 0 ? parameters->defaultButton : DialogItemIndex(kAlertStdAlertOKButton);
		made.cancelButton = parameters->cancelText != nullptr ? parameters->cancelButton : DialogItemIndex(0);
	}
	return Windowing::MakeAlert(made, alert);
}
