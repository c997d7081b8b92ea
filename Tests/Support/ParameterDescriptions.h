// What 'filterhost help' says of a product's dialog, from its property resource, against
// the dialog itself: every label it names is a label of the product's window description,
// and the number it says the dialog shows for a value is the one the product's own
// parameter code puts in the dialog's box. Each product's tests call these with its files.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Wendale::TestSupport
{

	// Every label a parameter names is a text or title of a control of the windows of
	// `windowDescription`; a used parameter says what it does, an unused one names no label.
	void ExpectDialogLabelsInTheWindow(std::string const& properties, std::string const& windowDescription);

	// The number a product's dialog shows for a value of one of its keys.
	struct ShownNumber
	{
		std::string key;
		std::function<double(float)> number;
		double tolerance; // the boxes that show whole numbers cut off the fraction
	};

	// For every parameter that its dialog shows on a scale, across its range: the number the
	// properties say the dialog shows is the one `shown` gives (a parameter it lacks fails),
	// and the value read back from that number is the value.
	void ExpectTheDialogScalesOf(std::string const& properties, std::vector<ShownNumber> const& shown);

	// A product's parameters with one value of its data holder set.
	template <typename Parameters>
	Parameters ParametersWith(int key, float value)
	{
		auto const holder = Parameters().GetDataHolder();
		holder->SetFloat(key, value);
		return Parameters(*holder);
	}

}
