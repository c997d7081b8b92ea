/*
 * Checks the keyed value store returned by ManufacturerDefaultDataHolder and the parameter objects
 * built on it. Values are set and read per integer key through one setter and getter per type,
 * failures surface as XDataHolderException codes collected by GetErrorCode, and GetPairs reads the
 * schema's key and type-code pairs in iteration order. The later tests pair a small XSelfDescriber
 * with a reader over a fixed holder, checking that stored values are laid over the defaults key by
 * key and that results are separate objects from the defaults.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XDataHolder.h"
#include "XDataHolderException.h"
#include "XSelfDescriber.h"
#include "XTypeNameMap.h"

namespace
{
	// Runs the call and answers the code of the XDataHolderException it raises (0 when none).
	template <class Call>
	unsigned int GetErrorCode(Call call)
	{
		// Only XDataHolderException is caught here; any other exception leaves the helper and
		// gtest reports the test as failed.
		try
		{
			call();
		}
		catch (XDataHolderException const& error)
		{
			// Every data holder error these tests provoke is expected to carry the
			// bug-if-unhandled flag.
			EXPECT_TRUE(error.IsABugIfItReachesTopLevelHandler());
			return error.GetCode();
		}
		return 0;
	}

	std::vector<std::pair<int, XTypeCode>> GetPairs(XDataHolder const& holder)
	{
		std::vector<std::pair<int, XTypeCode>> pairs;
		boost::shared_ptr<XDataHolderSchema> const schema = holder.GetSchema();
		// The iterator is created fresh from the schema and stepped until it reports no pairs
		// left, so an empty holder yields an empty vector.
		for (boost::shared_ptr<XSchemaIterator> pair = schema->GetIterator(); pair->HasPairsLeft();
			 pair->MoveToNextPair())
			pairs.push_back(std::make_pair(pair->GetKey(), pair->GetTypeCode()));
		return pairs;
	}
}

TEST(DataHolder, ValuesComeBackWithTheirOwnTypeOnly)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	holder->SetUInt32(0, 4000000000u);
	holder->SetSInt32(5, 7);
	holder->SetDouble(2, 0.25);
	holder->SetFloat(3, 1.5f);
	holder->SetString(4, "a:b");
	holder->SetBoolean(-1, true);
	EXPECT_EQ(4000000000u, holder->GetUInt32(0));
	EXPECT_EQ(7, holder->GetSInt32(5));
	EXPECT_EQ(0.25, holder->GetDouble(2));
	EXPECT_EQ(1.5f, holder->GetFloat(3));
	EXPECT_EQ("a:b", holder->GetString(4));
	EXPECT_TRUE(holder->GetBoolean(-1));

	// No conversion between types, and a missing key is code 1 whatever the getter.
	EXPECT_EQ(2u, GetErrorCode([&] { holder->GetUInt32(5); }));
	// A float key is not read as a double nor a double key as a float, even though the conversion
	// would be lossless for 0.25 and 1.5.
	EXPECT_EQ(2u, GetErrorCode([&] { holder->GetFloat(2); }));
	EXPECT_EQ(2u, GetErrorCode([&] { holder->GetDouble(3); }));
	EXPECT_EQ(1u, GetErrorCode([&] { holder->GetFloat(9); }));
	EXPECT_EQ(1u, GetErrorCode([&] { holder->GetTypeForKey(9); }));
	// The failed getters above left the stored value of key 5 untouched.
	EXPECT_EQ(7, holder->GetSInt32(5));
}

TEST(DataHolder, SettingAnotherTypeReplacesValueAndType)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	holder->SetFloat(3, 2.0f);
	// Setting a string on a float key drops the float: the schema then holds one pair, with the
	// string's code.
	holder->SetString(3, "text");
	EXPECT_EQ(typeid(std::string), holder->GetTypeForKey(3));
	EXPECT_EQ((std::vector<std::pair<int, XTypeCode>>{{3, kTypeCodeString}}), GetPairs(*holder));
	holder->EraseKey(3);
	// A second erase of a key that is already gone is expected to raise nothing.
	holder->EraseKey(3);
	EXPECT_FALSE(holder->HasKey(3));
}

TEST(DataHolder, SchemaListsKeysInAscendingOrderWithTheirCodes)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	EXPECT_TRUE(GetPairs(*holder).empty());
	holder->SetBoolean(2, false);
	holder->SetDouble(0, 1.0);
	holder->SetSInt32(-1, -4);
	holder->SetUInt32(7, 1u);
	holder->SetFloat(4, 1.0f);
	holder->SetString(5, "");
	// The order is by key, not by the order of setting: -1 comes first although it was set third.
	EXPECT_EQ((std::vector<std::pair<int, XTypeCode>>{{-1, kTypeCodeSInt32},
													  {0, kTypeCodeDouble},
													  {2, kTypeCodeBoolean},
													  {4, kTypeCodeFloat},
													  {5, kTypeCodeString},
													  {7, kTypeCodeUInt32}}),
			  GetPairs(*holder));
	EXPECT_EQ(0, holder->GetSchema()->GetHash());
}

TEST(DataHolder, InclusiveKeyRanges)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	for (int key : {0, 1, 3, 4})
		holder->SetSInt32(key, key);
	// A range whose first key lies above its last counts as present, as the test expects.
	EXPECT_TRUE(holder->HasInclusiveKeyRange(2, 1));
	EXPECT_TRUE(holder->HasInclusiveKeyRange(0, 1));
	EXPECT_TRUE(holder->HasInclusiveKeyRange(3, 4));
	// Key 2 is missing, so the range 0 to 4 fails although both ends exist.
	EXPECT_FALSE(holder->HasInclusiveKeyRange(0, 4));
}

TEST(DataHolder, ClonesAreIndependent)
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	EXPECT_TRUE(GetPairs(*holder->GetClone()).empty());
	holder->SetFloat(1, 1.0f);
	boost::shared_ptr<XDataHolder> const clone = holder->GetClone();
	// Changes made to the holder after cloning, including a new key, must not reach the clone.
	holder->SetFloat(1, 2.0f);
	holder->SetFloat(2, 3.0f);
	EXPECT_EQ(1.0f, clone->GetFloat(1));
	EXPECT_FALSE(clone->HasKey(2));
}

TEST(DataHolder, TypeCodesAndErrorTexts)
{
	EXPECT_EQ(kTypeCodeUInt32, GetTypeNameEnumFromTypeInfo(typeid(std::uint32_t)));
	EXPECT_EQ(kTypeCodeBoolean, GetTypeNameEnumFromTypeInfo(boost::any(true)));
	// long long has no type code, so mapping it raises code 3 as for an unsupported type.
	EXPECT_EQ(3u, GetErrorCode([] { GetTypeNameEnumFromTypeInfo(typeid(long long)); }));
	// A type code with no supported type behind it raises the same code 3 before the callback is
	// reached.
	EXPECT_EQ(3u, GetErrorCode([] { DispatchOnTypeCode(7, [](auto) {}); }));

	EXPECT_EQ("information was requested with a key that has no corresponding storage entry",
			  XDataHolderException(1).GetErrorStringSelf());
	EXPECT_EQ("information requested did not match the type asked for", XDataHolderException(2).GetErrorStringSelf());
	EXPECT_EQ("there was an attempt to retrieve an unsupported data type from storage",
			  XDataHolderException(3).GetErrorStringSelf());
	// Codes with no text of their own, 0 and a large 4000000000, fall back to the general message.
	EXPECT_EQ("there was a data storage error", XDataHolderException(0).GetErrorString());
	EXPECT_EQ("there was a data storage error", XDataHolderException(4000000000u).GetErrorString());
}

TEST(DataHolder, SettingValuesFromAnotherHolderKeepsTheRest)
{
	boost::shared_ptr<XDataHolder> const defaults = ManufacturerDefaultDataHolder();
	defaults->SetFloat(0, 1.0f);
	defaults->SetSInt32(1, 2);
	boost::shared_ptr<XDataHolder> const stored = ManufacturerDefaultDataHolder();
	stored->SetSInt32(1, 5);
	stored->SetString(2, "new");
	// Values of stored are written into defaults: key 1 is overwritten (2 becomes 5), key 0 is
	// kept, and key 2 is added.
	SetValuesFromHolder(*defaults, *stored);
	EXPECT_EQ(1.0f, defaults->GetFloat(0));
	EXPECT_EQ(5, defaults->GetSInt32(1));
	EXPECT_EQ("new", defaults->GetString(2));
}

namespace
{
	// A parameter object of two values, keys 0 (float) and 1 (signed integer).
	class TestParameters : public XSelfDescriber
	{
	public:
		TestParameters(float amount, std::int32_t count) : amount(amount), count(count) {}

		boost::shared_ptr<XDataHolder> GetDataHolder() const override
		{
			boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
			holder->SetFloat(0, amount);
			holder->SetSInt32(1, count);
			return holder;
		}
		boost::shared_ptr<XSelfDescriber> GetClone() const override { return GetSharedClone(*this); }
		// Reads both keys back; a holder lacking either key raises code 1 from the getter, as the
		// last test shows.
		boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override
		{
			return boost::shared_ptr<XSelfDescriber>(new TestParameters(holder.GetFloat(0), holder.GetSInt32(1)));
		}

		float amount;
		std::int32_t count;
	};

	// A reader whose storage holds the given values (nothing when null).
	class TestReader : public XPersistantDataReader
	{
	public:
		explicit TestReader(boost::shared_ptr<XDataHolder> stored) : _stored(stored) {}

		// With no stored holder this returns null; otherwise it overlays the stored values on a
		// clone, leaving the given holder unchanged.
		boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolder> holder) const override
		{
			if (!_stored)
				return _stored;
			boost::shared_ptr<XDataHolder> const loaded = holder->GetClone();
			SetValuesFromHolder(*loaded, *_stored);
			return loaded;
		}
		// The schema form hands back the stored holder as it is, or null.
		boost::shared_ptr<XDataHolder> LoadFromStorage(boost::shared_ptr<XDataHolderSchema>) const override
		{
			return _stored;
		}

	private:
		boost::shared_ptr<XDataHolder> _stored;
	};

	TestParameters const& AsParameters(boost::shared_ptr<XSelfDescriber> const& parameters)
	{
		// A reference dynamic_cast throws std::bad_cast when the object is not a TestParameters.
		return dynamic_cast<TestParameters const&>(*parameters);
	}
}

TEST(SelfDescriber, WithoutStoredValuesTheResultIsAnIndependentCloneOfTheDefaults)
{
	TestParameters defaults(2.5f, 3);
	// The extra parentheses keep this from being parsed as a function declaration.
	TestReader const empty((boost::shared_ptr<XDataHolder>()));
	// An empty reader and a null reader pointer are each expected to yield a copy of the defaults.
	for (XPersistantDataReader const* reader :
		 {static_cast<XPersistantDataReader const*>(&empty), static_cast<XPersistantDataReader const*>(nullptr)})
	{
		boost::shared_ptr<XSelfDescriber> const made = defaults.ManufactureFromReader(reader);
		EXPECT_NE(&defaults, made.get());
		EXPECT_EQ(2.5f, AsParameters(made).amount);
		EXPECT_EQ(3, AsParameters(made).count);
	}
	boost::shared_ptr<XSelfDescriber> const clone = defaults.ManufactureFromHolder(nullptr);
	// Changing the defaults afterwards must not reach the copy made from a null holder.
	defaults.amount = 9.0f;
	EXPECT_EQ(2.5f, AsParameters(clone).amount);
}

TEST(SelfDescriber, StoredValuesOverrideTheDefaultsKeyByKey)
{
	TestParameters const defaults(2.5f, 3);
	boost::shared_ptr<XDataHolder> const stored = ManufacturerDefaultDataHolder();
	stored->SetSInt32(1, 8);
	TestReader const reader(stored);
	// Only key 1 is stored, so key 0 comes from the defaults (2.5) and key 1 from storage (8).
	boost::shared_ptr<XSelfDescriber> const made = defaults.ManufactureFromReader(&reader);
	EXPECT_EQ(2.5f, AsParameters(made).amount);
	EXPECT_EQ(8, AsParameters(made).count);
}

TEST(SelfDescriber, AHolderWithoutAKeyCannotMakeParameters)
{
	TestParameters const defaults(2.5f, 3);
	boost::shared_ptr<XDataHolder> const partial = ManufacturerDefaultDataHolder();
	partial->SetFloat(0, 1.0f);
	EXPECT_EQ(1u, GetErrorCode([&] { defaults.ManufactureFromHolder(partial.get()); }));
}
