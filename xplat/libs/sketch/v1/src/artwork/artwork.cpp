#include "xplat/libs/sketch/v1/src/artwork/artwork.h"


#include "xplat/libs/sketch/v1/src/artwork/artwork_factory.h"
#include "xplat/libs/sketch/v1/src/base/buffer.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/file_stream_sink.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/drawing_file_limits.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_consumer.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_xml_consumer.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace artwork {

const Artwork::UndoPolicy Artwork::undoPolicyPerLayer{};

namespace {

constexpr unsigned long kSaveBufferSize = 256 * 1024;

class LayerInspector : public graphics::GraphicsFXGProducer::Inspector {
public:
    bool isLayerGroup(const graphics::Group& group) const override {
        return dynamic_cast<const Layer*>(&group) != nullptr;
    }
};

// Whether every figure lies under groups that leave it where it is, and no picture is placed: then the
// readers' own checks of each coordinate and width already keep the drawing inside a view box, and its
// bounds need no walk over every point (a large part of a load).
bool figuresStayWhereTheFileHasThem(const graphics::Group& group) {
    if (!(group.transform() == geom::Affinity<float>::identity())) return false;
    for (const graphics::Graphic& child : group) {
        if (dynamic_cast<const graphics::ImageGraphic*>(&child)) return false;
        const auto* inner = dynamic_cast<const graphics::Group*>(&child);
        if (inner && !figuresStayWhereTheFileHasThem(*inner)) return false;
    }
    return true;
}

}  // namespace

Artwork::Artwork(const UndoPolicy& policy) : policy_(&policy) {
    layers_ = Layers::create(&partition_);
    layers_->addChild(*createLayer());
    layers_->addChild(*createLayer());
    layers_->addEventListener(*this, &Artwork::handleAdding);
    layers_->addEventListener(*this, &Artwork::handleRemoving);
    layers_->addEventListener(*this, &Artwork::handleChanging);
    partition_.setRoot(*layers_);
    partition_.journal().clear();
}

Artwork::~Artwork() {
    layers_->removeEventListener(*this, &Artwork::handleAdding);
    layers_->removeEventListener(*this, &Artwork::handleRemoving);
    layers_->removeEventListener(*this, &Artwork::handleChanging);
    layers_.reset();
}

std::shared_ptr<Layer> Artwork::createLayer() {
    std::shared_ptr<Layer> layer;
    if (policy_ == &undoPolicyPerLayer) {
        // Owned by its members: it ends when the layer and everything it held are gone.
        auto* partition = new AutoPartition;
        layer = Layer::create(partition);
        partition->setRoot(*layer);
    } else {
        layer = Layer::create(&partition_);
    }
    layer->setIsolated(true);
    return layer;
}

void Artwork::touch() {
    changed_ = true;
    dispatchEvent(Touched());
}

void Artwork::handleAdding(const graphics::Adding&) { touch(); }
void Artwork::handleRemoving(const graphics::Removing&) { touch(); }
void Artwork::handleChanging(const graphics::Changing&) { touch(); }

template <class Reader>
void Artwork::loadWith(const std::string& path) {
    // Read into an artwork of our own first: a file that fails halfway must not cost the
    // drawing we hold.
    Artwork fresh(*policy_);
    {
        ArtworkFactory factory(fresh);
        factory.initialize();
        Reader().parse(factory, path);
        factory.finalize();
    }
    // Each coordinate of the file lies in the drawing space, but a group's scale can still carry the
    // drawing far outside it, where no view box can hold it and the drawing could never be saved.
    if (!figuresStayWhereTheFileHasThem(*fresh.layers_)) {
        const geom::Box<float> bounds = fresh.tightBounds();
        if (!bounds.isEmpty() && !graphics::drawing_file::isViewBox(bounds, graphics::drawing_file::kReadSlack))
            throw base::Fault(BaseFault::kUnreadableFile);
    }
    swapContent(fresh);
    partition_.journal().clear();
    changed_ = false;
}

void Artwork::swapContent(Artwork& other) {
    Layers& mine = *layers_;
    Layers& theirs = *other.layers_;
    while (mine.numChildren()) mine.removeLastChild();
    auto first = theirs.begin();
    auto last = theirs.end();
    mine.splice(mine.end(), theirs, first, last);
}

void Artwork::load(const std::string& path) { loadWith<graphics::GraphicsXMLConsumer>(path); }

void Artwork::loadFromFXG(const std::string& path) { loadWith<graphics::GraphicsFXGConsumer>(path); }

geom::Box<float> Artwork::tightBounds() const {
    geom::Box<float> bounds = geom::Box<float>::empty();
    graphics::AllGraphicsTightBounds(bounds).add(*layers_);
    return bounds;
}

void Artwork::saveAsFXG(const std::string& path, int orientation) const {
    saveLayersAsFXG(*layers_, path, orientation);
    changed_ = false;
}

void Artwork::saveLayersAsFXG(const Layers& layers, const std::string& path, int orientation) {
    geom::Box<float> bounds = geom::Box<float>::empty();
    graphics::AllGraphicsTightBounds(bounds).add(layers);
    LayerInspector inspector;
    graphics::GraphicsFXGProducer producer(inspector);
    graphics::ConstAllDFEnumerator enumerator(producer);
    // The file sink behind a larger buffer than the usual 4 KB: a drawing file is megabytes, and
    // each buffer's worth is one system call.
    base::FileStreamSink file;
    base::Buffer sink(&file, kSaveBufferSize);
    file.open(path);
    producer.open(sink, path, bounds, orientation);
    static_cast<const graphics::Group&>(layers).visitChildrenBackToFront(enumerator);
    producer.close();
    file.close();
}

void Artwork::updateFXG(const std::string& in, const std::string& out, int orientation) {
    Artwork artwork(undoPolicyPerLayer);
    artwork.loadFromFXG(in);
    artwork.saveAsFXG(out, orientation);
}

void Artwork::convertXMLToFXG(const std::string& xml, const std::string& fxg, int orientation) {
    Artwork artwork(undoPolicyPerLayer);
    artwork.load(xml);
    artwork.saveAsFXG(fxg, orientation);
}

std::string Artwork::parseVersionFromFXG(const std::string& path) {
    return graphics::GraphicsFXGConsumer().parseVersion(path);
}

}  // namespace artwork
