// Transactions on the executable image: a journal records the bytes each write replaces, and
// the windows and ImageEnd as they were, so that a patch that fails part-way can be undone
// without a copy of the whole image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pe/image.h"

namespace quindle {

class ImageJournal {
public:
    // Starts recording the image's writes. Journals nest: the innermost records, and one that is
    // committed hands its record to the journal around it.
    explicit ImageJournal(ExecutableImage& image);
    ImageJournal(const ImageJournal&) = delete;
    ImageJournal& operator=(const ImageJournal&) = delete;
    // Puts everything back unless the journal was committed.
    ~ImageJournal();

    // Keeps the writes; the journal records no more.
    void Commit();

    // How many bytes differ now from what they held when the journal began (bytes written with
    // their old value, or written and then written back, are not changed).
    std::size_t ChangedBytes() const;

private:
    friend class ExecutableImage;

    struct Write {
        std::size_t at;     // buffer offset
        std::size_t saved;  // where its old bytes begin in old_
        std::size_t length;
    };

    void Record(std::size_t at, std::span<const std::uint8_t> replaced);
    void TakeOver(const ImageJournal& inner);
    void RollBack() noexcept;
    void Close() noexcept;

    ExecutableImage& image_;
    ImageJournal* outer_;
    SectionWindow first_;
    SectionWindow second_;
    std::int32_t imageEnd_;
    std::vector<Write> writes_;
    std::vector<std::uint8_t> old_;
    bool open_ = true;
};

// Runs a patch on the image and keeps its writes only when it completes: a patch that throws
// leaves the image (buffer, windows, ImageEnd) as it was, whatever step failed.
template <typename Patch>
void ApplyAsTransaction(ExecutableImage& image, Patch&& patch) {
    ImageJournal journal(image);
    patch(image);
    journal.Commit();
}

}  // namespace quindle
