#pragma once

#include <cstdint>
#include <set>
#include <string>

#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "PluginAPI.h"
#include "XDialog.h"

class XPSAlgorithm;
class XPSPluginDialog;
class XPersistantDataReaderWriter;

// The abstract plug-in, one per bundle. A product supplies its identity, its
// scripting keys and the factories of its algorithm and dialog; the base
// dispatches the host's selectors, runs the filter and turns every exception
// into a result code and a message.
class XPSPlugin
{
public:
	XPSPlugin();
	virtual ~XPSPlugin();

	// The four-character scripting key of a parameter key.
	virtual std::uint32_t GetPluginPSKey(int key) const = 0;
	virtual std::string GetProductName() const = 0;
	virtual std::string GetVersionString() const = 0;
	virtual int GetMajorVersion() const = 0;
	virtual bool PluginIsBeta() const = 0;
	virtual boost::shared_ptr<XPSAlgorithm> ManufactureAlgorithm() = 0;
	virtual boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() = 0;
	virtual void DoAbout();
	virtual void DoParameters();
	virtual void DoPrepare();
	// True when the image was processed, false when the user cancelled.
	virtual bool DoStart();
	virtual void DoContinue();
	virtual void DoFinish();
	// Raises the host layer's unsupported-mode error for a mode not accepted.
	virtual void DoImageTypeChecks() const;
	virtual std::set<long> GetAllowedImageModes() const;
	virtual std::string GetAboutString() const;

	// The bundle's plug-in, made on first use by ManufacturePlugin.
	static XPSPlugin& GetPlugin();
	static void DisposePlugin();
	// Defined by each product.
	static boost::shared_ptr<XPSPlugin> ManufacturePlugin();

	// The dispatch of one host call, inside the top-level handler.
	void PluginMain(short selector, long* data, short* result);

	XDialog& GetAboutDialog();
	XDialog& GetBugReportPluginDialog();
	// The filter dialog that is running; fails an assertion when none is.
	XPSPluginDialog& GetPluginDialog();
	// "b" for a beta, else empty.
	std::string GetVersionSuffix() const;

	static XPersistantDataReaderWriter* GetReaderWriterForParameters();
	void SetRectanglesToZero();
	static void SetRectangleToZero(VRect& rect);
	static void SetRectangleToZero(Rect& rect);

	// Makes a dialog the plug-in's current dialog for its lifetime.
	class XDialogLock
	{
	public:
		XDialogLock(XPSPlugin& plugin, XPSPluginDialog& dialog);
		~XDialogLock() noexcept(false);
		XDialogLock(XDialogLock const&) = delete;
		XDialogLock& operator=(XDialogLock const&) = delete;

	private:
		XPSPlugin& _plugin;
	};

private:
	void ReportException(class XException const& exception);
	void ShowCouldNotComplete(std::string const& reason);

	boost::scoped_ptr<XDialog> _aboutDialog;
	boost::scoped_ptr<XDialog> _bugReportDialog;
	bool _parametersSelectorCalled;
	XPSPluginDialog* _currentDialog;
};
