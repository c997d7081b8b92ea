#pragma once

#include <map>

#include <boost/any.hpp>

#include "XDataHolder.h"

// The data holder over an ordered map from key to value.
class XDataHolderUsingMap : public XDataHolder
{
public:
	typedef std::map<int, boost::any> XStorageMap;

	bool HasKey(int key) const override;

	std::uint32_t GetUInt32(int key) const override;
	std::int32_t GetSInt32(int key) const override;
	double GetDouble(int key) const override;
	float GetFloat(int key) const override;
	std::string GetString(int key) const override;
	bool GetBoolean(int key) const override;

	void SetUInt32(int key, std::uint32_t const& value) override;
	void SetSInt32(int key, std::int32_t const& value) override;
	void SetDouble(int key, double const& value) override;
	void SetFloat(int key, float const& value) override;
	void SetString(int key, std::string const& value) override;
	void SetBoolean(int key, bool const& value) override;

	void EraseKey(int key) override;
	boost::shared_ptr<XDataHolder> GetClone() const override;
	std::type_info const& GetTypeForKey(int key) const override;
	boost::shared_ptr<XDataHolderSchema> GetSchema() const override;

	XStorageMap& GetStorageMap();
	XStorageMap const& GetStorageMap() const;
	// The key's entry; raises XDataHolderException code 1 when it is missing.
	XStorageMap::value_type& GetMapRecord(int key);
	XStorageMap::value_type const& GetMapRecord(int key) const;
	void InsertInMap(int key, boost::any const& value);

	// The key's value as exactly the type T.
	template <class T>
	T RetrieveType(int key) const;

private:
	XStorageMap _storage;
};

// A live view of a map holder's keys, which must outlive it.
class XDataHolderUsingMapSchema : public XDataHolderSchema
{
public:
	explicit XDataHolderUsingMapSchema(XDataHolderUsingMap const& holder);
	boost::shared_ptr<XSchemaIterator> GetIterator() const override;
	int GetHash() const override;

private:
	XDataHolderUsingMap const& _holder;
};

// Walks a map holder's entries in ascending key order.
class XDataHolderUsingMapSchemaIterator : public XSchemaIterator
{
public:
	XDataHolderUsingMapSchemaIterator(XDataHolderUsingMap::XStorageMap::const_iterator begin,
									  XDataHolderUsingMap::XStorageMap::const_iterator end);

	int GetKey() const override;
	XTypeCode GetTypeCode() const override;
	bool HasPairsLeft() const override;
	void MoveToNextPair() override;

private:
	XDataHolderUsingMap::XStorageMap::const_iterator _current;
	XDataHolderUsingMap::XStorageMap::const_iterator _end;
};
