/*
 * Redirects the listed operands inside one transaction, checking and rewriting each site in the
 * same pass, then stores the constants they now point at.
 */
#include "patches/test_action.h"

#include "patches/sites/test_action_sites.h"
#include "pe/image_journal.h"

namespace quindle {

void RunTestAction(ExecutableImage& image) {
    ApplyAsTransaction(image, [](ExecutableImage& copy) {
        for (const TestActionList& list : kTestActionLists) {
            for (const std::int32_t site : list.Sites()) {
                // A mismatch may come after earlier sites were rewritten, so undoing those rests
                // on the transaction.
                if (copy.ReadInt(site) != kTestActionOldTarget) throw InvalidOffsetAbort(site);
                copy.WriteInt(site, list.newTarget);
            }
        }
        if (copy.ReadInt(kTestActionOptionalSite) == kTestActionOldTarget) {
            copy.WriteInt(kTestActionOptionalSite, kTestActionOptionalTarget);
        }
        copy.WriteFloat(kTestActionConstantA, kTestActionValueA);
        copy.WriteFloat(kTestActionConstantB, kTestActionValueB);
    });
}

}  // namespace quindle
