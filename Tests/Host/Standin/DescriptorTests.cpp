// The host's descriptor: its text form (the recorded-action file) and its values.
#include "HostDescriptor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace Wendale::TestSupport
{
	using namespace HostStandin;

	namespace
	{

		TEST(Descriptor, TextFormKeepsEveryValueExactly)
		{
			Descriptor descriptor;
			// A float widened to double has no short decimal form, so the text form must write
			// enough digits to bring the exact bits back. The cast back to float below checks
			// this.
			descriptor.Set(MakeKey("keS0"), double(0.1f));
			// Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
			descriptor.Set(MakeKey("keS1"), int32_t{-2147483647 - 1});
			descriptor.Set(MakeKey("keS2"), true);
			// The quote, the backslash and the newline all need escaping in the line-based text
			// form.
			descriptor.Set(MakeKey("keS3"), std::string("quote \" backslash \\ line\nend"));
			// A key with spaces and an empty string must both survive the round trip.
			descriptor.Set(MakeKey("a b "), std::string(""));
			// Set on an existing key replaces the value where it stands, so keS1 stays second, as
			// Items()[1] checks below.
			descriptor.Set(MakeKey("keS1"), int32_t{5}); // replaced in place

			Descriptor const back = Descriptor::FromText(descriptor.ToText());
			EXPECT_EQ(descriptor, back);
			EXPECT_EQ(MakeKey("keS1"), back.Items()[1].key);
			EXPECT_EQ(0.1f, static_cast<float>(std::get<double>(*back.Find(MakeKey("keS0")))));

			std::string const path = (std::filesystem::temp_directory_path() / "wendale-descriptor-test.txt").string();
			descriptor.SaveToFile(path);
			EXPECT_EQ(descriptor, Descriptor::LoadFromFile(path));
			std::remove(path.c_str());
			// After the file is removed, loading it must throw rather than give an empty
			// descriptor.
			EXPECT_THROW(Descriptor::LoadFromFile(path), std::runtime_error);
		}

		TEST(Descriptor, TextFormKeepsTheExtremeDoubles)
		{
			using Limits = std::numeric_limits<double>;
			double const extremes[] = {Limits::max(),
									   -Limits::max(),
									   Limits::min(),
									   -Limits::min(),
									   Limits::denorm_min(),
									   -Limits::denorm_min(),
									   Limits::min() - Limits::denorm_min(), // the largest subnormal
									   0.0,
									   -0.0};
			// Compared with memcmp, not ==, so that -0.0 and 0.0 (which == treats as equal) must
			// each come back bit for bit.
			for (double const value : extremes)
			{
				Descriptor descriptor;
				descriptor.Set(MakeKey("keS0"), value);
				double const back = std::get<double>(*Descriptor::FromText(descriptor.ToText()).Find(MakeKey("keS0")));
				EXPECT_EQ(0, std::memcmp(&value, &back, sizeof value)) << value;
			}
			// A value beyond the double range is refused, not turned into infinity.
			EXPECT_THROW(Descriptor::FromText("wendale-descriptor 1\nkeS0 float 1e999\n"), std::runtime_error);
		}

		TEST(Descriptor, MalformedTextIsRefusedWithItsLine)
		{
			std::string const header = "wendale-descriptor 1\n";
			// Each body breaks one rule: a bad number, a bad boolean, an unquoted or unclosed
			// string, an unknown type, a missing type and value, or a key that is not four
			// characters long.
			char const* const bodies[] = {
				"keS0 integer 1.5",  "keS0 integer 99999999999",
				"keS0 float x",      "keS0 boolean 1",
				"keS0 string plain", "keS0 string \"open",
				"keS0 colour 1",     "keS0",
				"toolong integer 1", "k integer 1",
			};
			for (char const* body : bodies)
			{
				try
				{
					Descriptor::FromText(header + body + "\n");
					ADD_FAILURE() << body << " parsed";
				}
				catch (std::runtime_error const& error)
				{
					EXPECT_NE(std::string::npos, std::string(error.what()).find("line 2")) << error.what();
				}
			}
			// Without the header line, the text is refused.
			EXPECT_THROW(Descriptor::FromText("keS0 integer 1\n"), std::runtime_error);
			EXPECT_TRUE(Descriptor::FromText(header).Empty());
		}

	} // namespace
} // namespace Wendale::TestSupport
