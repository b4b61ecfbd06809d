#pragma once
// What travels to cloud storage: a local file with the name to give the asset and its MIME type. A new
// asset is an upload specification; overwriting an existing one is an update specification, which also
// carries the asset it replaces (empty when the name belongs to a folder).
#include <memory>
#include <string>
#include "assetkit/source/network/asset.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class TavexAssetraAssetSpecification : public ns::Object {
public:
    TavexAssetraAssetSpecification(ns::Dictionary meta_data, std::string file_url)
        : meta_data_(std::move(meta_data)), file_url_(std::move(file_url)) {}

    // "name" and "type".
    const ns::Dictionary& meta_data() const { return meta_data_; }
    void setMeta_data(ns::Dictionary meta_data) { meta_data_ = std::move(meta_data); }
    // A file URL.
    const std::string& file_url() const { return file_url_; }
    void setFile_url(std::string url) { file_url_ = std::move(url); }

    // Empty when the entry is missing or not a text.
    std::string getName() const { return entry("name"); }
    std::string getType() const { return entry("type"); }

    static ns::Dictionary MetaData(const std::string& name, const std::string& type) {
        return ns::Dictionary{{"name", name}, {"type", type}};
    }

private:
    std::string entry(const char* key) const;

    ns::Dictionary meta_data_;
    std::string file_url_;
};

class TavexAssetraUploadAssetSpecification : public TavexAssetraAssetSpecification {
public:
    using TavexAssetraAssetSpecification::TavexAssetraAssetSpecification;
};

class TavexAssetraUpdateAssetSpecification : public TavexAssetraAssetSpecification {
public:
    using TavexAssetraAssetSpecification::TavexAssetraAssetSpecification;

    std::shared_ptr<assetra::mui::cloud::Asset> assetToReplace;
};

using TavexAssetraUploadAssetSpecificationPtr = std::shared_ptr<TavexAssetraUploadAssetSpecification>;
using TavexAssetraUpdateAssetSpecificationPtr = std::shared_ptr<TavexAssetraUpdateAssetSpecification>;
