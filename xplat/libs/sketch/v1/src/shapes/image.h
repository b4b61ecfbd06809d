#pragma once
// A bitmap placed in a drawing: a cheap handle that shares one image provider. The provider owns
// the pixels and knows their size and source; the renderer reaches the pixels through a visitor
// so that each kind of provider is drawn its own way.

#include <atomic>
#include <memory>
#include <string>

namespace shapes {

class IOSCGPDFImageProvider;
class IOSUIImageProvider;

class ImageProvider {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void visitProvider(IOSCGPDFImageProvider& provider) = 0;
        virtual void visitProvider(IOSUIImageProvider& provider) = 0;
    };

    virtual ~ImageProvider() = default;
    virtual void visit(Visitor& visitor) = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual std::string path() const = 0;

    // Distinct for every provider made in this process; the renderer keys its texture cache by it.
    int uid() const { return uid_; }

    // The next uid to hand out; starts at 0.
    static std::atomic<int> _nextUid;

protected:
    ImageProvider() : uid_(_nextUid.fetch_add(1)) {}

private:
    int uid_;
};

class Image {
public:
    // Empty: no provider.
    Image() = default;
    // Takes ownership of `provider`.
    explicit Image(ImageProvider* provider) : provider_(provider) {}

    // Loads the picture in the file. A file that is missing, unreadable or not an image raises
    // shapes::ImageReadFault and nothing is made.
    static Image createFromFile(const std::string& path);

    // Need a provider: callers test provider() first.
    float width() const { return provider_->width(); }
    float height() const { return provider_->height(); }

    ImageProvider* provider() const { return provider_.get(); }

private:
    std::shared_ptr<ImageProvider> provider_;
};

}  // namespace shapes
