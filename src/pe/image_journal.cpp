#include "pe/image_journal.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace quindle {

ImageJournal::ImageJournal(ExecutableImage& image)
    : image_(image),
      outer_(image.journal_.journal),
      first_(image.first_),
      second_(image.second_),
      imageEnd_(image.imageEnd_) {
    image.journal_.journal = this;
}

ImageJournal::~ImageJournal() {
    if (!open_) return;
    RollBack();
    Close();
}

void ImageJournal::Commit() {
    if (!open_) return;
    if (outer_ != nullptr) outer_->TakeOver(*this);
    Close();
}

void ImageJournal::Close() noexcept {
    image_.journal_.journal = outer_;
    open_ = false;
}

void ImageJournal::Record(std::size_t at, std::span<const std::uint8_t> replaced) {
    // The old bytes first: a record never names bytes it does not hold, even when an allocation
    // fails between the two (the write is then not made either).
    const std::size_t saved = old_.size();
    old_.insert(old_.end(), replaced.begin(), replaced.end());
    writes_.push_back({at, saved, replaced.size()});
}

void ImageJournal::TakeOver(const ImageJournal& inner) {
    for (const Write& w : inner.writes_) {
        Record(w.at, std::span(inner.old_).subspan(w.saved, w.length));
    }
}

void ImageJournal::RollBack() noexcept {
    std::vector<std::uint8_t>& data = image_.data_;
    // Latest first, so that a byte written twice gets the value it had before both.
    for (auto w = writes_.rbegin(); w != writes_.rend(); ++w) {
        if (w->at > data.size() || w->length > data.size() - w->at) continue;
        std::memcpy(data.data() + w->at, old_.data() + w->saved, w->length);
    }
    image_.first_ = first_;
    image_.second_ = second_;
    image_.imageEnd_ = imageEnd_;
}

std::size_t ImageJournal::ChangedBytes() const {
    // The writes by place (and, at one place, in the order they were made); writes that overlap
    // or touch form one stretch of the image, compared as a whole.
    std::vector<std::size_t> order(writes_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return writes_[a].at != writes_[b].at ? writes_[a].at < writes_[b].at : a < b;
    });
    const std::vector<std::uint8_t>& data = image_.data_;
    std::vector<std::size_t> stretch;
    std::vector<std::uint8_t> before;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < order.size();) {
        const std::size_t begin = writes_[order[i]].at;
        std::size_t end = begin + writes_[order[i]].length;
        stretch.assign(1, order[i]);
        for (++i; i < order.size() && writes_[order[i]].at <= end; ++i) {
            end = std::max(end, writes_[order[i]].at + writes_[order[i]].length);
            stretch.push_back(order[i]);
        }
        if (end > data.size()) continue;
        // The stretch as it was: its bytes now with each write's old bytes put back, latest
        // first, so that every byte ends with its value from before its first write.
        before.assign(data.begin() + static_cast<std::ptrdiff_t>(begin),
                      data.begin() + static_cast<std::ptrdiff_t>(end));
        std::sort(stretch.begin(), stretch.end(), std::greater<>());
        for (const std::size_t w : stretch) {
            std::memcpy(before.data() + (writes_[w].at - begin), old_.data() + writes_[w].saved, writes_[w].length);
        }
        for (std::size_t k = 0; k < before.size(); ++k) changed += before[k] != data[begin + k];
    }
    return changed;
}

}  // namespace quindle
