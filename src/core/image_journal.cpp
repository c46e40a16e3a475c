/*
 * Keeps the bytes that writes to an image replace, together with its two section windows and image
 * end, so that a stretch of writes can be undone as a whole. A journal makes itself the image's
 * current one and remembers the one it displaced. Commit passes its records to that outer journal
 * and steps aside; without a Commit the destructor puts the old state back. Nested journals must
 * therefore end in the reverse of the order they were opened in.
 */
#include "core/image_journal.h"

#include <algorithm>
#include <cstring>

namespace quindle {

ImageJournal::ImageJournal(ExecutableImage& image)
    : image_(image),
      outer_(image.journal_),
      first_(image.first_),
      second_(image.second_),
      imageEnd_(image.imageEnd_) {
    image.journal_ = this;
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
    image_.journal_ = outer_;
    open_ = false;
}

void ImageJournal::Record(std::size_t at, std::span<const std::uint8_t> replaced) {
    // The size of old_ is read before the append, so it is where these bytes will start.
    writes_.push_back({at, old_.size(), replaced.size()});
    old_.insert(old_.end(), replaced.begin(), replaced.end());
}

void ImageJournal::TakeOver(const ImageJournal& inner) {
    for (const Write& w : inner.writes_) {
        // Recorded anew rather than copied, because each saved position counts from the start of
        // the inner journal's old_, not of this one's.
        Record(w.at, std::span(inner.old_).subspan(w.saved, w.length));
    }
}

void ImageJournal::RollBack() noexcept {
    std::vector<std::uint8_t>& data = image_.data_;
    // Latest first, so that a byte written twice gets the value it had before both.
    for (auto w = writes_.rbegin(); w != writes_.rend(); ++w) {
        // A write that no longer fits the image is skipped. The length is compared with what
        // remains after w->at, so the sum of both cannot overflow.
        if (w->at > data.size() || w->length > data.size() - w->at) continue;
        std::memcpy(data.data() + w->at, old_.data() + w->saved, w->length);
    }
    image_.first_ = first_;
    image_.second_ = second_;
    image_.imageEnd_ = imageEnd_;
}

// Compares the present bytes with those before the first write: a byte that went from 1 to 2 and
// back to 1 counts as unchanged.
std::size_t ImageJournal::ChangedBytes() const {
    // Each byte's value before its first write; later writes of the same byte come after it
    // once sorted, being recorded later.
    struct Before {
        std::size_t at;
        std::uint8_t value;
    };
    std::vector<Before> before;
    before.reserve(old_.size());
    for (const Write& w : writes_) {
        for (std::size_t i = 0; i < w.length; ++i) before.push_back({w.at + i, old_[w.saved + i]});
    }
    std::stable_sort(before.begin(), before.end(), [](const Before& a, const Before& b) { return a.at < b.at; });
    const std::vector<std::uint8_t>& data = image_.data_;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i > 0 && before[i].at == before[i - 1].at) continue;
        if (before[i].at < data.size() && data[before[i].at] != before[i].value) ++changed;
    }
    return changed;
}

}  // namespace quindle
