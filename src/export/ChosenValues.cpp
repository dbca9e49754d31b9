#include "ChosenValues.h"

#include "MatchEntry.h"
#include "ValueList.h"

void storeChosenValues(QStringList &mapping, const std::array<ExtraFieldChoice, 3> &choices)
{
    const auto counts = [](const ExtraFieldChoice &choice) {
        return choice.inUse && !choice.selectedText.isEmpty();
    };
    const bool firstCounts = counts(choices[0]);
    for (int field = 0; field < 3; ++field) {
        const int index = MatchExtraField1 + field;
        MatchEntry entry = MatchEntry::parse(mapping.at(index));
        const ExtraFieldChoice &choice = choices[field];
        entry.setChosenValue(firstCounts && counts(choice) ? rowId(choice.selectedText)
                                                           : QString());
        mapping[index] = entry.text();
    }
}
