// Synthetic GEDCOM: a population grown generation by generation from founders
// (marriages, children, remarriages), then written record by record with the
// events, places, citations and notes of a real export. Families stay consistent:
// every FAMS and FAMC names a family that names the person back.
#include "tools/gedgen/GedGen.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every machine, so a seed always gives
// the same file.
class Random {
public:
    // Any seed will do, even 0, because the state is advanced before it is first mixed.
    explicit Random(std::uint64_t seed)
        : state(seed)
    {
    }

    // The state moves on by a fixed odd step, wrapping at 64 bits, and a mixed copy is returned.
    // The same seed and the same number of calls therefore give the same value, so adding or
    // removing a draw anywhere shifts all later draws from that generator.
    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Scales the upper 32 bits to 0 to n - 1 without a division. An upper half of 0x80000000, half
    // of the range, gives 50 for n = 100.
    std::uint32_t Below(std::uint32_t n) { return std::uint32_t(((Next() >> 32) * n) >> 32); }
    // Both ends are included: Between(19, 32) is 19 plus a draw below 14. high must not be less
    // than low.
    int Between(int low, int high) { return low + int(Below(std::uint32_t(high - low + 1))); }
    // Always takes one draw, whatever the percentage. Chance(12) is true for draws 0 to 119 of
    // 1000.
    bool Chance(unsigned percent) { return Below(1000) < percent * 10; }
    bool PerMille(unsigned perMille) { return Below(1000) < perMille; }

private:
    // Copying the object would make two generators that repeat each other, so the record writers
    // pass it on by reference.
    std::uint64_t state;
};

using Names = std::vector<std::string_view>;

// The large lists: enough surnames (plain ones and compounds of a root and an
// ending) that a million persons sort into many thousands of groups.
const Names LargeMale = { "Aaron", "Adam", "Albert", "Alexander", "Alfred", "Andrew", "Anthony", "Arthur",
    "Benjamin", "Bernard", "Carl", "Charles", "Christian", "Daniel", "David", "Edward", "Edwin", "Elias",
    "Emil", "Eric", "Ernest", "Francis", "Frank", "Frederick", "George", "Gustav", "Harold", "Henry",
    "Herbert", "Hugh", "Isaac", "Jacob", "James", "John", "Jonas", "Joseph", "Karl", "Lars", "Lawrence",
    "Leonard", "Louis", "Magnus", "Martin", "Matthew", "Michael", "Nicholas", "Nils", "Oliver", "Oscar",
    "Patrick", "Paul", "Peter", "Philip", "Ralph", "Richard", "Robert", "Samuel", "Simon", "Stephen",
    "Thomas", "Walter", "William" };
const Names LargeFemale = { "Ada", "Agnes", "Alice", "Amelia", "Anna", "Barbara", "Beatrice", "Bertha",
    "Caroline", "Catherine", "Charlotte", "Clara", "Dora", "Dorothy", "Edith", "Eleanor", "Elizabeth",
    "Ellen", "Elsa", "Emily", "Emma", "Esther", "Eva", "Florence", "Frances", "Grace", "Hannah", "Harriet",
    "Helen", "Ida", "Ingrid", "Isabel", "Jane", "Johanna", "Josephine", "Julia", "Karin", "Laura", "Lilian",
    "Louisa", "Lucy", "Margaret", "Maria", "Martha", "Mary", "Matilda", "Maud", "Minnie", "Nora", "Olive",
    "Rebecca", "Rose", "Ruth", "Sarah", "Sophia", "Susan", "Theresa", "Victoria", "Violet", "Winifred" };
// Persons keep the position of a name, not its text. Adding or reordering entries in these lists
// changes the file that a given seed produces.
const Names LargePlainSurnames = { "Abbott", "Allen", "Archer", "Atkins", "Bailey", "Baker", "Barnes", "Bell",
    "Bennett", "Berg", "Bishop", "Blake", "Brooks", "Brown", "Butler", "Carter", "Chapman", "Clark", "Cole",
    "Cooper", "Cox", "Davies", "Dixon", "Doyle", "Ellis", "Evans", "Fischer", "Fletcher", "Ford", "Foster",
    "Fox", "Gardner", "Gibson", "Graham", "Gray", "Green", "Hall", "Harris", "Hayes", "Hill", "Holm",
    "Hughes", "Hunt", "Jackson", "James", "Jensen", "Johnson", "Jones", "Kelly", "King", "Knight", "Lane",
    "Lewis", "Lund", "Marsh", "Martin", "Mason", "Meyer", "Miller", "Mills", "Moore", "Morgan", "Morris",
    "Murphy", "Nash", "Nielsen", "Owen", "Palmer", "Parker", "Payne", "Pearce", "Perry", "Price", "Reid",
    "Reed", "Richter", "Roberts", "Rose", "Ross", "Russell", "Schmidt", "Scott", "Shaw", "Smith", "Spencer",
    "Stone", "Taylor", "Turner", "Vogel", "Wagner", "Walker", "Ward", "Watson", "Weber", "West", "White",
    "Wood", "Wright", "Young" };
// The 48 roots and 24 endings make 1152 compounds, which are added to the plain surnames.
const Names LargeRoots = { "Ahl", "Alm", "Ask", "Berg", "Birk", "Bjork", "Blom", "Dahl", "Ek", "Eng", "Fager",
    "Falk", "Fors", "Gran", "Hag", "Hed", "Holm", "Hult", "Is", "Kull", "Lager", "Lind", "Ljung", "Lof",
    "Lund", "Malm", "Mo", "Nord", "Nor", "Ny", "Ost", "Palm", "Rosen", "Ryd", "Sand", "Sjo", "Skog", "Sten",
    "Strand", "Strom", "Sund", "Ted", "Thor", "Vall", "Vester", "Wahl", "Wik", "Wester" };
const Names LargeEndings
    = { "berg", "blad", "bom", "borg", "dahl", "en", "feldt", "gren", "hammar", "holm", "kvist", "lin", "lof",
          "lund", "man", "mark", "qvist", "ros", "sjo", "sson", "stedt", "strand", "strom", "vall" };
// Each entry is a town, a comma and a region; Place cuts at the comma when it gives the town
// alone.
const Names LargePlaces = { "Aldbury, Herts", "Ashford, Kent", "Bampton, Devon", "Barnstaple, Devon",
    "Bedale, Yorkshire", "Boston, Lincs", "Chard, Somerset", "Cromer, Norfolk", "Dorking, Surrey",
    "Eye, Suffolk", "Frome, Somerset", "Hexham, Northumberland", "Ludlow, Shropshire", "Malton, Yorkshire",
    "Penrith, Cumberland", "Ripon, Yorkshire", "Thirsk, Yorkshire", "Wells, Somerset", "Alingsas, Sweden",
    "Boras, Sweden", "Eksjo, Smaland", "Falun, Dalarna", "Gavle, Sweden", "Hudiksvall, Sweden",
    "Kalmar, Smaland", "Lund, Skane", "Mora, Dalarna", "Orebro, Narke", "Uppsala, Uppland", "Vaxjo, Smaland",
    "Aarhus, Denmark", "Odense, Fyn", "Ribe, Jylland", "Bergen, Norway", "Hamar, Norway", "Bremen, Germany",
    "Celle, Hannover", "Goslar, Hannover", "Husum, Schleswig", "Lubeck, Germany", "Boston, Mass.",
    "Albany, New York", "Lancaster, Penn.", "Salem, Mass.", "Rockford, Illinois", "Decorah, Iowa",
    "Red Wing, Minn.", "Halifax, Nova Scotia", "Kingston, Ontario", "Ballarat, Victoria" };
const Names LargeOccupations = { "Farmer", "Labourer", "Blacksmith", "Carpenter", "Miller", "Weaver",
    "Tailor", "Shoemaker", "Schoolteacher", "Clerk", "Merchant", "Sailor", "Fisherman", "Servant",
    "Innkeeper", "Baker", "Mason", "Cooper", "Wheelwright", "Minister", "Nurse", "Engineer" };

// The shipped sample: one fictional parish and its families, with letters beyond
// ASCII in the names as a UTF-8 file carries them.
const Names SampleMale = { "Anders", "Axel", "Björn", "Erik", "Fredrik", "Gustav", "Henrik", "Johan",
    "Jürgen", "Karl", "Lars", "Magnus", "Nils", "Olof", "Per", "Sören", "Stefan", "Ulf", "Wilhelm", "Åke" };
const Names SampleFemale = { "Anna", "Åsa", "Britta", "Ebba", "Elin", "Elsa", "Frida", "Greta", "Hanna",
    "Hedda", "Ingrid", "Johanna", "Karin", "Kerstin", "Liesel", "Lotta", "Maria", "Märta", "Sofia", "Ulla" };
const Names SampleSurnames = { "Müller", "Lindqvist", "Berg", "Åkesson", "Ekström", "Falk", "Holm", "Nyström",
    "Sandberg", "Öberg", "Wahl", "Brandt", "Hartmann", "Lund", "Strand", "Vogel", "Dahl", "Björklund" };
const Names SamplePlaces = { "Ekby, Norrmark", "Lindå, Norrmark", "Björkhamn, Norrmark", "Sjövik, Västerland",
    "Kvarnby, Västerland", "Mühlendorf, Talheim", "Oberau, Talheim", "Port Selby, Wexmoor" };
const Names SampleOccupations = { "Miller", "Farmer", "Fisherman", "Smith", "Schoolteacher", "Carpenter",
    "Ferryman", "Weaver", "Shopkeeper", "Organist" };

const Names NoteTexts = { "Emigrated with two brothers and settled near the river.",
    "Named after the grandfather on the mother's side.",
    "The parish register spells the surname in three different ways.",
    "Kept the mill until the spring flood of that year.", "Served as churchwarden for many years.",
    "The family bible gives a different day for this event.", "Moved to the town after the farm was sold.",
    "Remembered in the village for her singing." };
const Names SourceTitles = { "Parish register, births and baptisms", "Parish register, marriages",
    "Parish register, burials", "Census returns", "Household examination rolls", "Probate inventories",
    "Family bible", "Emigration lists" };

constexpr std::string_view Months[12]
    = { "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC" };
// The size of Person::families. Marry writes there without a check, so neither MarriagesFor nor
// Grow may ask for more marriages than this.
constexpr int MaxMarriages = 3;
// Nobody is born, married or recorded as dead after this year. A death that would fall later is
// stored as 0, which means still living.
constexpr int LastYear = 2025;

// Names, persons and families are linked by position, counted from 0. The writer adds 1 to persons
// and families when it makes ids, so person 0 becomes @I1@.
struct Person {
    std::uint32_t given = 0;
    std::uint32_t middle = 0; // 0 for none, else the index plus 1
    std::uint32_t surname = 0;
    // The value -1 stands for no parents in the file, as for founders and for spouses who marry
    // in.
    std::int32_t parentFamily = -1;
    // Only the first familyCount entries are valid, in order of marriage.
    std::int32_t families[MaxMarriages] = { -1, -1, -1 };
    std::uint16_t birthYear = 0;
    std::uint16_t deathYear = 0; // 0 while living
    std::uint8_t familyCount = 0;
    bool male = false;
};

struct Family {
    std::uint32_t husband = 0;
    std::uint32_t wife = 0;
    // The children lie next to each other in the list of persons, from firstChild to firstChild +
    // childCount - 1. Nobody else may be added between them.
    std::uint32_t firstChild = 0;
    std::uint16_t childCount = 0;
    std::uint16_t marriageYear = 0;
};

// The pointers lead to the constant lists above, which live as long as the program. The surnames
// are copied into strings because the compounds have to be built.
struct Lists {
    const Names* male;
    const Names* female;
    std::vector<std::string> surnames;
    const Names* places;
    const Names* occupations;
};

Lists MakeLists(bool sample)
{
    Lists lists;
    lists.male = sample ? &SampleMale : &LargeMale;
    lists.female = sample ? &SampleFemale : &LargeFemale;
    lists.places = sample ? &SamplePlaces : &LargePlaces;
    lists.occupations = sample ? &SampleOccupations : &LargeOccupations;
    for (std::string_view name : sample ? SampleSurnames : LargePlainSurnames)
        lists.surnames.emplace_back(name);
    if (!sample) {
        for (std::string_view root : LargeRoots)
            for (std::string_view ending : LargeEndings)
                lists.surnames.push_back(std::string(root) + std::string(ending));
    }
    return lists;
}

// Growing the population ---------------------------------------------------

struct Population {
    std::vector<Person> persons;
    std::vector<Family> families;
};

// Grows the population as a queue. Founders and children wait in candidates; Grow takes them in
// order of birth into the list and marries them, which adds spouses and more children at the end.
// The members are filled by position in WriteGedGenFile, so their order matters.
struct Grower {
    const GedGenOptions& options;
    const Lists& lists;
    Random random;
    Population population;
    std::vector<std::uint32_t> candidates; // persons born here, in order, waiting to marry

    // Cannot wrap below 0, because each caller makes sure there is room before it adds a person.
    std::uint32_t Room() const { return options.persons - std::uint32_t(population.persons.size()); }

    // Returns the new person's index. The list may grow and move in memory, so any reference to a
    // person held across this call is no longer valid.
    std::uint32_t AddPerson(bool male, int birthYear, std::uint32_t surname, std::int32_t parentFamily)
    {
        Person person;
        person.male = male;
        person.given = random.Below(std::uint32_t((male ? lists.male : lists.female)->size()));
        if (random.Chance(15)) {
            // The offset from the first name is 1 to names - 1, wrapping at the end. With 20
            // names, first name 19 and a draw of 0, the sum 20 wraps to 0 and is stored as 1.
            std::uint32_t names = std::uint32_t((male ? lists.male : lists.female)->size());
            // A second given name, never the first one again.
            person.middle = 1 + (person.given + 1 + random.Below(names - 1)) % names;
        }
        person.surname = surname;
        person.parentFamily = parentFamily;
        person.birthYear = std::uint16_t(birthYear);
        // Twelve in a hundred die by the age of 15; the others live to between 35 and 96.
        int age = random.Chance(12) ? random.Between(0, 15) : random.Between(35, 96);
        // Somebody born in 1950 with an age of 80 would die in 2030, after LastYear, and is stored
        // as living.
        person.deathYear = birthYear + age > LastYear ? 0 : std::uint16_t(birthYear + age);
        population.persons.push_back(person);
        return std::uint32_t(population.persons.size() - 1);
    }

    std::uint32_t RandomSurname() { return random.Below(std::uint32_t(lists.surnames.size())); }

    int LastLivingYear(const Person& person) const { return person.deathYear ? person.deathYear : LastYear; }

    int ChildCount()
    {
        // The weights for 0 to 9 children add up to 100, the range of the draw. A draw of 30 falls
        // to 20, then 6, then below 0 at the third weight, which gives 2 children.
        static constexpr int Weights[] = { 10, 14, 24, 20, 13, 8, 5, 3, 2, 1 };
        int pick = int(random.Below(100));
        for (int count = 0; count < 10; ++count) {
            if ((pick -= Weights[count]) < 0)
                return count;
        }
        // Reached only if the weights were changed to add up to less than 100.
        return 2;
    }

    // Needs room for at least one person and a free place in the partner's families. It adds the
    // spouse, then the children, and stores the family last.
    void Marry(std::uint32_t who, int marriageYear)
    {
        Person& person = population.persons[who];
        // Copied now, because the reference above cannot be used after AddPerson.
        bool male = person.male;
        int spouseBirth = marriageYear - random.Between(18, 30);
        std::uint32_t spouse = AddPerson(!male, spouseBirth, RandomSurname(), -1);
        // AddPerson may have moved the persons: take them afresh.
        Person& partner = population.persons[who];
        Person& other = population.persons[spouse];
        Family family;
        family.husband = male ? who : spouse;
        family.wife = male ? spouse : who;
        family.marriageYear = std::uint16_t(marriageYear);
        // The number is taken before the family is stored. That holds because nothing below adds
        // another family until push_back.
        std::int32_t familyNumber = std::int32_t(population.families.size());
        partner.families[partner.familyCount++] = familyNumber;
        other.families[other.familyCount++] = familyNumber;
        // A spouse drawn to die before or in the wedding year is given a later death, 1 to 30
        // years after the marriage. This has to come before AddChildren, which limits births by
        // the year of death.
        if (other.deathYear && other.deathYear < marriageYear + 1) {
            int death = marriageYear + random.Between(1, 30);
            other.deathYear = death > LastYear ? 0 : std::uint16_t(death);
        }
        AddChildren(family, familyNumber);
        population.families.push_back(family);
    }

    void AddChildren(Family& family, std::int32_t familyNumber)
    {
        // Copies, not references: the loop below adds persons, which may move the list.
        const Person husband = population.persons[family.husband];
        const Person wife = population.persons[family.wife];
        // Births end when the wife is 45, in the year she dies, or in the year after the husband's
        // death. A wife born in 1800 who died in 1840 and a husband who died in 1830 give 1831,
        // the least of 1845, 1840 and 1831.
        int lastBirth = std::min({ wife.birthYear + 45, LastLivingYear(wife), LastLivingYear(husband) + 1 });
        int wanted = std::min<int>(ChildCount(), int(Room()));
        family.firstChild = std::uint32_t(population.persons.size());
        int year = family.marriageYear + random.Between(0, 2);
        // The family may end up with fewer children than wanted when the years run out, so
        // childCount is counted here and not set from wanted.
        for (int n = 0; n < wanted && year <= lastBirth && year <= LastYear; ++n) {
            // Children take the father's surname and join the queue. Spouses do not join it, so
            // they marry only once.
            candidates.push_back(AddPerson(random.Chance(50), year, husband.surname, familyNumber));
            ++family.childCount;
            year += random.Between(1, 4);
        }
    }

    void MarryCandidate(std::uint32_t who, int marriages)
    {
        // The first marriage comes at 19 to 32 years of age.
        int year = population.persons[who].birthYear + random.Between(19, 32);
        for (int m = 0; m < marriages && Room() > 0; ++m) {
            // Fetched again in each round, because Marry may have moved the persons.
            const Person& person = population.persons[who];
            if (year > LastLivingYear(person) || year > LastYear)
                return;
            Marry(who, year);
            // A later marriage follows the death of a spouse, or a parting.
            year += random.Between(6, 18);
        }
    }

    // Nobody who dies before 18 marries, and 14 in a hundred of the others stay single. In the
    // large population 93 of 100 who marry do so once; of the rest, 15 in a hundred marry three
    // times and the others twice.
    int MarriagesFor(const Person& person)
    {
        if (person.deathYear && person.deathYear - person.birthYear < 18)
            return 0;
        if (random.Chance(14))
            return 0;
        unsigned second = options.sample ? 12 : 7;
        if (!random.Chance(second))
            return 1;
        return random.Chance(15) ? 3 : 2;
    }

    void AddFounder(int birthYear, bool male)
    {
        candidates.push_back(AddPerson(male, birthYear, RandomSurname(), -1));
    }

    // The sex is drawn before the year, in one fixed order, so that a seed gives
    // the same file whichever compiler built the generator.
    void AddRandomFounder(int firstYear, int span, bool male)
    {
        // Drawn even when the sex is already decided, so the number of draws does not depend on
        // the argument.
        bool chance = random.Chance(50);
        int year = firstYear + random.Between(0, span);
        AddFounder(year, chance || male);
    }

    void Grow()
    {
        // One founder for every 120 persons, but at least one: 12000 persons start from 100
        // founders, and 50 persons from 1. The next line covers a sample of fewer than four
        // persons.
        std::uint32_t founders = options.sample ? 4 : std::max<std::uint32_t>(1, options.persons / 120);
        founders = std::min(founders, options.persons);
        int firstYear = options.sample ? 1770 : 1720;
        int span = options.sample ? 20 : 120;
        // The first founder is made a man, so person 0 is known to be male whatever the seed.
        for (std::uint32_t n = 0; n < founders; ++n)
            AddRandomFounder(firstYear, span, n == 0);
        if (options.sample) {
            // The eldest of the parish marries three times, so that the sample shows
            // a person with several families.
            Person& eldest = population.persons[0];
            // Long enough for all three marriages: the first comes by the age of 32, and two gaps
            // of at most 18 years make 68.
            eldest.deathYear = std::uint16_t(eldest.birthYear + 84);
        }
        std::size_t next = 0;
        while (Room() > 0) {
            // The queue runs dry when a line dies out. A new founder gives the next line something
            // to read and uses up room, so the loop comes to an end.
            if (next == candidates.size())
                AddRandomFounder(firstYear, span, false);
            std::uint32_t who = candidates[next++];
            int marriages = options.sample && who == 0 ? 3 : MarriagesFor(population.persons[who]);
            MarryCandidate(who, marriages);
        }
    }
};

// Writing ------------------------------------------------------------------

class GedWriter {
public:
    // The writer uses the file but does not own it; the caller closes it after the last Flush.
    GedWriter(std::FILE* file, LineEnd lineEnd)
        : file(file)
    {
        ending = lineEnd == LineEnd::CrLf ? "\r\n" : lineEnd == LineEnd::Lf ? "\n" : "\r";
        // The size is checked only when a line ends, so the buffer can pass BufferSize by part of
        // a line. The extra 4096 bytes save a reallocation then.
        buffer.reserve(BufferSize + 4096);
    }

    void Begin(int level)
    {
        // One digit only, so level must be 0 to 9.
        buffer.push_back(char('0' + level));
        buffer.push_back(' ');
    }
    void Text(std::string_view text) { buffer.append(text); }
    void Number(std::uint64_t number)
    {
        char digits[24];
        int length = 0;
        // The digits come out last first and are copied in reverse. The loop runs at least once,
        // so 0 is written as "0", and 24 places are more than the 20 digits of the largest number.
        do {
            digits[length++] = char('0' + number % 10);
            number /= 10;
        } while (number);
        while (length)
            buffer.push_back(digits[--length]);
    }
    void Id(char kind, std::uint64_t number)
    {
        buffer.push_back('@');
        buffer.push_back(kind);
        Number(number);
        buffer.push_back('@');
    }
    // Each line has to be closed here: this is where the ending is added, the line is counted and
    // a full buffer is written out.
    void End()
    {
        buffer.append(ending);
        ++lines;
        if (buffer.size() >= BufferSize)
            Flush();
    }

    void Line(int level, std::string_view tag)
    {
        Begin(level);
        Text(tag);
        End();
    }
    void Line(int level, std::string_view tag, std::string_view value)
    {
        Begin(level);
        Text(tag);
        Text(" ");
        Text(value);
        End();
    }
    void Pointer(int level, std::string_view tag, char kind, std::uint64_t number)
    {
        Begin(level);
        Text(tag);
        Text(" ");
        Id(kind, number);
        End();
    }
    void Record(char kind, std::uint64_t number, std::string_view tag)
    {
        Begin(0);
        Id(kind, number);
        Text(" ");
        Text(tag);
        End();
    }

    // Once a write has failed, failed stays set and every later call returns false. The buffer is
    // emptied either way, so bytes is the true size of the file only if nothing failed.
    bool Flush()
    {
        if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
            failed = true;
        bytes += buffer.size();
        buffer.clear();
        return !failed;
    }

    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    bool failed = false;

private:
    static constexpr std::size_t BufferSize = 1 << 20;
    std::FILE* file;
    std::string_view ending;
    std::string buffer;
};

struct Counts {
    std::uint32_t notes = 0;
    std::uint32_t sources = 0;
    std::uint32_t repositories = 0;
};

Counts CountRecords(const GedGenOptions& options)
{
    Counts counts;
    std::uint32_t persons = options.persons;
    // The added 1 keeps the counts above zero, which the draws and remainders taken from them
    // need. For 1000 persons there are 26 notes, 5 sources and 1 repository.
    counts.notes = options.sample ? persons / 15 + 1 : persons / 40 + 1;
    counts.sources = options.sample ? 6 : persons / 250 + 1;
    counts.repositories = options.sample ? 2 : counts.sources / 10 + 1;
    return counts;
}

// Writes the records from the finished population. Persons, families and sources each start their
// own generator from the seed and their index, so a change to the draws in one record leaves the
// others as they were.
struct RecordWriter {
    GedWriter& out;
    const GedGenOptions& options;
    const Lists& lists;
    const Population& population;
    Counts counts;

    void Date(Random& random, int year, bool plain = false)
    {
        // The value 99 lies above all the limits below, so a plain date is always a full one and
        // takes no draw here.
        int form = plain ? 99 : int(random.Below(100));
        if (form < 4)
            out.Text("ABT ");
        else if (form < 6)
            out.Text("BEF ");
        else if (form < 8)
            out.Text("AFT ");
        // Out of 100 dates, 8 carry a qualifier and 12 are a bare year. The other 80 have a day
        // and a month.
        if (form < 20) {
            out.Number(std::uint64_t(year));
            return;
        }
        // Days stop at 28, so any month drawn gives a real date. Day and month are drawn in
        // separate statements, which fixes their order.
        out.Number(1 + random.Below(28));
        out.Text(" ");
        out.Text(Months[random.Below(12)]);
        out.Text(" ");
        out.Number(std::uint64_t(year));
    }

    void DateLine(int level, Random& random, int year, bool plain = false)
    {
        out.Begin(level);
        out.Text("DATE ");
        Date(random, year, plain);
        out.End();
    }

    // Many exports give the town alone, some the town and its county.
    std::string_view Place(Random& random)
    {
        std::string_view place = (*lists.places)[random.Below(std::uint32_t(lists.places->size()))];
        // "Ashford, Kent" becomes "Ashford". An entry without a comma would stay whole, because
        // substr takes everything when find gives npos.
        if (random.Chance(options.sample ? 40 : 90))
            place = place.substr(0, place.find(','));
        return place;
    }

    void Event(std::string_view tag, Random& random, int year, bool cite)
    {
        out.Line(1, tag);
        DateLine(2, random, year);
        if (!random.Chance(10))
            out.Line(2, "PLAC", Place(random));
        // The number drawn lies between 1 and counts.sources, the same range that WriteSources
        // writes, so each citation points to a record further down the file.
        if (cite) {
            // A citation carries the date the entry was written: a DATE deeper in
            // the event than the event's own.
            out.Pointer(2, "SOUR", 'S', 1 + random.Below(counts.sources));
            out.Begin(3);
            out.Text("PAGE p. ");
            out.Number(1 + random.Below(400));
            out.End();
            out.Line(3, "DATA");
            DateLine(4, random, year, true);
        }
    }

    void Name(const Person& person)
    {
        const Names& given = *(person.male ? lists.male : lists.female);
        out.Begin(1);
        out.Text("NAME ");
        out.Text(given[person.given]);
        if (person.middle) {
            out.Text(" ");
            out.Text(given[person.middle - 1]);
        }
        out.Text(" /");
        out.Text(lists.surnames[person.surname]);
        out.Text("/");
        out.End();
    }

    void WritePerson(std::uint32_t index)
    {
        const Person& person = population.persons[index];
        Random random(options.seed * 0x2545F4914F6CDD1Dull + index);
        out.Record('I', index + 1, "INDI");
        Name(person);
        out.Line(1, "SEX", person.male ? "M" : "F");
        // Only one argument of the call draws a number, so the order in which a compiler evaluates
        // arguments cannot change the file.
        if (!random.Chance(4))
            Event("BIRT", random, person.birthYear, random.Chance(8));
        if (random.Chance(10))
            Event("CHR", random, person.birthYear, false);
        if (random.Chance(80)) {
            // A census or household roll saw the person at home in that year.
            out.Line(1, "RESI");
            DateLine(2, random, std::min<int>(person.birthYear + random.Between(5, 30), LastYear), true);
        }
        if (random.Chance(10))
            out.Line(1, "OCCU", (*lists.occupations)[random.Below(std::uint32_t(lists.occupations->size()))]);
        // A year of 0 means living, so neither a death nor a burial is written.
        if (person.deathYear) {
            Event("DEAT", random, person.deathYear, random.Chance(5));
            if (random.Chance(30)) {
                out.Line(1, "BURI");
                out.Line(2, "PLAC", Place(random));
            }
        }
        WritePersonNote(index, random);
        for (int f = 0; f < person.familyCount; ++f)
            out.Pointer(1, "FAMS", 'F', std::uint64_t(person.families[f]) + 1);
        if (person.parentFamily >= 0)
            out.Pointer(1, "FAMC", 'F', std::uint64_t(person.parentFamily) + 1);
        if (random.Chance(40)) {
            out.Line(1, "CHAN");
            DateLine(2, random, 2015 + int(random.Below(10)), true);
        }
    }

    void WritePersonNote(std::uint32_t index, Random& random)
    {
        std::uint32_t every = options.sample ? 15 : 40;
        // Shared notes go to one person in every 40, or 15 in the sample. With 40, index 47 leaves
        // 7 and points to note 47 / 40 + 1 = 2. The others have a small chance of a note written
        // into their own record.
        if (index % every == 7 && index / every < counts.notes) {
            out.Pointer(1, "NOTE", 'N', index / every + 1);
        } else if (random.Chance(2)) {
            out.Line(1, "NOTE", NoteTexts[random.Below(std::uint32_t(NoteTexts.size()))]);
            out.Line(2, "CONT", NoteTexts[random.Below(std::uint32_t(NoteTexts.size()))]);
        }
    }

    void WriteFamily(std::uint32_t index)
    {
        const Family& family = population.families[index];
        Random random(options.seed * 0x9E3779B97F4A7C15ull + index);
        out.Record('F', index + 1, "FAM");
        out.Pointer(1, "HUSB", 'I', family.husband + 1);
        out.Pointer(1, "WIFE", 'I', family.wife + 1);
        Event("MARR", random, family.marriageYear, random.Chance(10));
        // The children are consecutive persons, so their ids follow from the first one and the
        // count.
        for (std::uint32_t c = 0; c < family.childCount; ++c)
            out.Pointer(1, "CHIL", 'I', family.firstChild + c + 1);
    }

    void WriteHeader(const std::string& fileName)
    {
        out.Line(0, "HEAD");
        out.Line(1, "SOUR", "GEDGEN");
        out.Line(2, "VERS", "1.0");
        out.Line(2, "NAME", "Kinscroll synthetic family generator");
        out.Line(1, "DEST", "ANY");
        // Date and time are fixed text and not read from the clock, so the same options and file
        // name give the same bytes on any day.
        out.Line(1, "DATE", "22 DEC 2026");
        out.Line(2, "TIME", "12:00:00");
        out.Pointer(1, "SUBM", 'U', 1);
        // Written as plain text because Id takes a single letter before the number, and this id
        // has two.
        out.Line(1, "SUBN", "@SN1@");
        out.Line(1, "FILE", fileName);
        out.Line(1, "GEDC");
        out.Line(2, "VERS", "5.5.1");
        out.Line(2, "FORM", "LINEAGE-LINKED");
        out.Line(1, "CHAR", "UTF-8");
        out.Line(1, "LANG", "English");
        out.Line(1, "NOTE",
            options.sample ? "A fictional family, made up for trying the browser."
                           : "Synthetic persons and families, made up for measuring.");
        out.Record('U', 1, "SUBM");
        out.Line(1, "NAME", "Kinscroll Sample Archive");
        out.Line(1, "ADDR", "1 Archive Lane");
        out.Line(2, "CONT", "Ekby, Norrmark");
        out.Line(1, "PHON", "555-0100");
        out.Line(0, "@SN1@ SUBN");
        out.Pointer(1, "SUBM", 'U', 1);
        out.Line(1, "FAMF", "Sample family file");
        out.Line(1, "ANCE", "0");
        out.Line(1, "DESC", "0");
        out.Line(1, "ORDI", "no");
    }

    void WriteNotes()
    {
        for (std::uint32_t n = 0; n < counts.notes; ++n) {
            // Built by hand, because Record ends the line after the tag and a note has its text on
            // the same line.
            out.Begin(0);
            out.Id('N', n + 1);
            out.Text(" NOTE ");
            out.Text(NoteTexts[n % NoteTexts.size()]);
            out.End();
            out.Line(1, "CONT", NoteTexts[(n + 3) % NoteTexts.size()]);
        }
    }

    void WriteSources()
    {
        for (std::uint32_t s = 0; s < counts.sources; ++s) {
            Random random(options.seed * 0xD1B54A32D192ED03ull + s);
            out.Record('S', s + 1, "SOUR");
            out.Begin(1);
            out.Text("TITL ");
            out.Text(SourceTitles[s % SourceTitles.size()]);
            out.Text(", ");
            out.Text(Place(random));
            out.End();
            out.Line(1, "AUTH", "Parish clerk");
            // Repositories are handed out in turn: with two of them, sources 1, 2 and 3 point to
            // R1, R2 and R1.
            out.Pointer(1, "REPO", 'R', s % counts.repositories + 1);
        }
    }

    void WriteRepositories()
    {
        for (std::uint32_t r = 0; r < counts.repositories; ++r) {
            out.Record('R', r + 1, "REPO");
            out.Begin(1);
            out.Text("NAME Regional Archive No. ");
            out.Number(r + 1);
            out.End();
            out.Line(1, "ADDR", "Archive Street");
            out.Line(2, "CONT", (*lists.places)[r % lists.places->size()]);
        }
    }
};

// Only the forward slash separates folders here. A path without one is returned whole.
std::string BaseName(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Accepts the three words in lower case only. For any other text it returns false and leaves
// lineEnd unchanged.
bool ParseLineEnd(const std::string& text, LineEnd& lineEnd)
{
    if (text == "crlf")
        lineEnd = LineEnd::CrLf;
    else if (text == "lf")
        lineEnd = LineEnd::Lf;
    else if (text == "cr")
        lineEnd = LineEnd::Cr;
    else
        return false;
    return true;
}

bool WriteGedGenFile(
    const GedGenOptions& options, const std::string& path, GedGenSummary& summary, std::string& error)
{
    // Refused before a file is created. Grow also relies on this, as the sample reads person 0
    // without a check.
    if (options.persons == 0) {
        error = "the file needs at least one person";
        return false;
    }
    Lists lists = MakeLists(options.sample);
    Grower grower { options, lists, Random(options.seed), {}, {} };
    // The population is complete before anything is written, because person records point to
    // families whose records come later in the file.
    grower.Grow();
    const Population& population = grower.population;

    // Binary mode keeps the chosen line ending; text mode on Windows would turn each "\n" into
    // "\r\n". An existing file is replaced.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    GedWriter out(file, options.lineEnd);
    RecordWriter records { out, options, lists, population, CountRecords(options) };
    records.WriteHeader(BaseName(path));
    // Records are written in index order, and each id is the index plus 1.
    for (std::uint32_t p = 0; p < population.persons.size(); ++p)
        records.WritePerson(p);
    for (std::uint32_t f = 0; f < population.families.size(); ++f)
        records.WriteFamily(f);
    records.WriteNotes();
    records.WriteSources();
    records.WriteRepositories();
    out.Line(0, "TRLR");
    bool written = out.Flush();
    // The file is closed even after a failed write. Closing can fail too, when the last data held
    // by the library cannot be stored, so its result counts as well.
    if (std::fclose(file) != 0)
        written = false;
    if (!written || out.failed) {
        error = path + ": write failed";
        return false;
    }
    // The summary is filled only on success. After a failed write it is left as it was, and the
    // unfinished file stays on disk.
    summary.persons = std::uint32_t(population.persons.size());
    summary.families = std::uint32_t(population.families.size());
    summary.notes = records.counts.notes;
    summary.sources = records.counts.sources;
    summary.repositories = records.counts.repositories;
    summary.lines = out.lines;
    summary.bytes = out.bytes;
    return true;
}
