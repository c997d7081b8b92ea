#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include <boost/shared_ptr.hpp>

// The value types of a data holder. The numbers select how each value is read
// and written in the settings files; no other code is valid.
enum XTypeCode {
	kTypeCodeUInt32 = 1,
	kTypeCodeSInt32 = 2,
	kTypeCodeDouble = 3,
	kTypeCodeFloat = 4,
	kTypeCodeString = 5,
	kTypeCodeBoolean = 6
};

class XDataHolderSchema;

// A typed key-value store: small integer keys, each holding one value of one
// of the six value types. Getters never convert between types: asking for a
// key with another type's getter raises XDataHolderException code 2, asking
// for a missing key code 1.
class XDataHolder
{
public:
	virtual ~XDataHolder();

	virtual bool HasKey(int key) const = 0;
	// Whether every key from first to last, both included, has a value (true
	// when first is greater than last).
	virtual bool HasInclusiveKeyRange(int first, int last) const;

	virtual std::uint32_t GetUInt32(int key) const = 0;
	virtual std::int32_t GetSInt32(int key) const = 0;
	virtual double GetDouble(int key) const = 0;
	virtual float GetFloat(int key) const = 0;
	virtual std::string GetString(int key) const = 0;
	virtual bool GetBoolean(int key) const = 0;

	// A setter replaces the key's value, and its type with it.
	virtual void SetUInt32(int key, std::uint32_t const& value) = 0;
	virtual void SetSInt32(int key, std::int32_t const& value) = 0;
	virtual void SetDouble(int key, double const& value) = 0;
	virtual void SetFloat(int key, float const& value) = 0;
	virtual void SetString(int key, std::string const& value) = 0;
	virtual void SetBoolean(int key, bool const& value) = 0;

	// Removing a missing key does nothing.
	virtual void EraseKey(int key) = 0;
	// An independent copy.
	virtual boost::shared_ptr<XDataHolder> GetClone() const = 0;
	virtual std::type_info const& GetTypeForKey(int key) const = 0;
	// A live view of the holder's keys and their type codes, in ascending key
	// order. The holder must outlive it and stay unchanged while it is walked.
	virtual boost::shared_ptr<XDataHolderSchema> GetSchema() const = 0;
};

// Walks the (key, type code) pairs of a schema.
class XSchemaIterator
{
public:
	virtual int GetKey() const = 0;
	virtual XTypeCode GetTypeCode() const = 0;
	virtual bool HasPairsLeft() const = 0;
	virtual void MoveToNextPair() = 0;

protected:
	// Iterators are handed out in shared pointers made from the concrete type.
	~XSchemaIterator() = default;
};

// The (key, type code) pairs of a data holder.
class XDataHolderSchema
{
public:
	virtual ~XDataHolderSchema();
	virtual boost::shared_ptr<XSchemaIterator> GetIterator() const = 0;
	virtual int GetHash() const = 0;
};

// A new, empty holder: every part that needs a fresh holder makes it here.
boost::shared_ptr<XDataHolder> ManufacturerDefaultDataHolder();

// The value type of a type code, handed to the function of DispatchOnTypeCode.
template <class T>
struct XValueType
{
	typedef T type;
};

// Raises XDataHolderException code 3.
[[noreturn]] void ThrowUnsupportedTypeCode();

// Calls function(XValueType<T>()) with the value type T of the code; raises
// XDataHolderException code 3 for a code outside 1 to 6.
template <class Function>
void DispatchOnTypeCode(int code, Function&& function)
{
	switch (code)
	{
		case kTypeCodeUInt32:
			function(XValueType<std::uint32_t>());
			break;
		case kTypeCodeSInt32:
			function(XValueType<std::int32_t>());
			break;
		case kTypeCodeDouble:
			function(XValueType<double>());
			break;
		case kTypeCodeFloat:
			function(XValueType<float>());
			break;
		case kTypeCodeString:
			function(XValueType<std::string>());
			break;
		case kTypeCodeBoolean:
			function(XValueType<bool>());
			break;
		default:
			ThrowUnsupportedTypeCode();
	}
}

// The getter and setter of a holder for a value type, chosen by the value's type.
inline void GetTypedValue(XDataHolder const& holder, int key, std::uint32_t& value)
{
	value = holder.GetUInt32(key);
}
inline void GetTypedValue(XDataHolder const& holder, int key, std::int32_t& value)
{
	value = holder.GetSInt32(key);
}
inline void GetTypedValue(XDataHolder const& holder, int key, double& value)
{
	value = holder.GetDouble(key);
}
inline void GetTypedValue(XDataHolder const& holder, int key, float& value)
{
	value = holder.GetFloat(key);
}
inline void GetTypedValue(XDataHolder const& holder, int key, std::string& value)
{
	value = holder.GetString(key);
}
inline void GetTypedValue(XDataHolder const& holder, int key, bool& value)
{
	value = holder.GetBoolean(key);
}
inline void SetTypedValue(XDataHolder& holder, int key, std::uint32_t const& value)
{
	holder.SetUInt32(key, value);
}
inline void SetTypedValue(XDataHolder& holder, int key, std::int32_t const& value)
{
	holder.SetSInt32(key, value);
}
inline void SetTypedValue(XDataHolder& holder, int key, double const& value)
{
	holder.SetDouble(key, value);
}
inline void SetTypedValue(XDataHolder& holder, int key, float const& value)
{
	holder.SetFloat(key, value);
}
inline void SetTypedValue(XDataHolder& holder, int key, std::string const& value)
{
	holder.SetString(key, value);
}
inline void SetTypedValue(XDataHolder& holder, int key, bool const& value)
{
	holder.SetBoolean(key, value);
}

// Sets every value of the source in the destination, with its type, in place
// of what the destination held under that key.
void SetValuesFromHolder(XDataHolder& destination, XDataHolder const& source);
