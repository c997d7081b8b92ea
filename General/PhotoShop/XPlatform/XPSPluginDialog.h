#pragma once

#include <boost/shared_ptr.hpp>

#include "XSelfDescriber.h"

class XPSAlgorithm;

// The base of every product's filter dialog. It keeps the algorithm, which
// computes its previews, and a clone of the parameters it edits.
class XPSPluginDialog
{
public:
	virtual ~XPSPluginDialog();

	// Runs the dialog modally: true for OK, false for cancel. An exception raised
	// by one of its handlers ends the dialog and is raised again here.
	virtual bool DoUI(boost::shared_ptr<XPSAlgorithm> algorithm, boost::shared_ptr<XSelfDescriber> parameters);
	// The parameters the dialog holds; after OK, the user's choice.
	boost::shared_ptr<XSelfDescriber>& GetParameters();
	boost::shared_ptr<XPSAlgorithm> const& GetAlgorithm() const;

protected:
	// Shows the dialog and returns when it closes; true for OK.
	virtual bool RunModal();

private:
	boost::shared_ptr<XPSAlgorithm> _algorithm;
	boost::shared_ptr<XSelfDescriber> _parameters;
};
