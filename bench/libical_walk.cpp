// The yardstick for the reader's speed: libical parses a calendar file and
// walks every property of every event, taking each value as text, as the
// reader makes every cell of every event. Prints the number of events.
//
//   libical_walk FILE

#include <cstdio>
#include <cstring>
#include <libical/ical.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: libical_walk FILE\n");
        return 2;
    }
    std::FILE *file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> text;
    char chunk[1 << 16];
    for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.insert(text.end(), chunk, chunk + count);
    std::fclose(file);
    text.push_back('\0');

    icalcomponent *calendar = icalparser_parse_string(text.data());
    long events = 0;
    size_t characters = 0;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ++events;
        for (icalproperty *property = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY);
             property; property = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
            const char *value = icalproperty_get_value_as_string(property);
            characters += value ? std::strlen(value) : 0;
        }
    }
    // The calendar is left to the end of the process, which comes next.
    std::printf("%ld events, %zu characters of values\n", events, characters);
    return 0;
}
