// The class database: the hierarchy of object classes, loaded once at start-up from
// "objclass.dat". Every class has a name, a class id, parents and tagged attributes with typed
// values. A concrete class names an object kind (its concrete id, an index into the object
// table); an abstract class stands for the concrete classes that derive from it.
//
// Fatal failures throw GameExit (core/game_exit.h) with the message and exit status; the game
// entry turns them into the orderly shutdown and the exit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ClassRecord;

// Value kinds of an attribute.
enum AttributeKind : int16_t {
    kAttrShort = 1,      // number: an int16
    kAttrList = 2,       // elements: values of any kind
    kAttrShortList = 3,  // shorts: int16 array
    kAttrStructure = 4,  // elements: values of any kind
    kAttrInteger = 5,    // number: an int32
    kAttrString = 6,     // text (count is its length)
    kAttrClassRef = 7,   // class_ref
};

struct AttributeValue {
    int16_t kind = 0;
    int16_t count = 0;  // elements of a list, structure or short list; length of a string
    int32_t number = 0;
    std::vector<std::unique_ptr<AttributeValue>> elements;
    std::vector<int16_t> shorts;
    std::string text;
    ClassRecord* class_ref = nullptr;

    // Element i of a list, of a structure, of a short list. An index at or beyond the count
    // is fatal (exit status -1).
    const AttributeValue& list_element(int i) const;
    const AttributeValue& structure_element(int i) const;
    int16_t short_element(int i) const;
};

struct ClassAttribute {
    int16_t tag = 0;
    std::unique_ptr<AttributeValue> value;
};

struct ClassRecord {
    std::optional<std::string> name;  // none when the file gives an empty name
    int16_t class_id = 0;
    int16_t concrete_id = 0;          // 0: abstract; else the object kind
    int16_t parent_count = 0;
    int16_t concrete_count = 0;       // abstract classes: entries of concrete_subclasses
    std::vector<ClassRecord*> parents;              // file order
    std::vector<ClassRecord*> concrete_subclasses;  // table order
    std::vector<ClassAttribute> attributes;         // file order

    // The first attribute with the tag in the class's own list, else in its parents (each
    // searched depth first, in parent order); null when none.
    const ClassAttribute* FindAttribute(int16_t tag) const;
    // True when a parent is other, or an abstract parent derives from other. A concrete parent
    // is matched itself but not searched further.
    bool derives_from(const ClassRecord* other) const;

    mutable uint32_t search_mark = 0;  // visit mark of the searches above
};

// The class table in file order.
struct ClassDatabase {
    std::vector<ClassRecord> classes;
};
ClassDatabase& class_database();
int class_count();

// Loads objclass.dat (or another name) from a resource library and parses it. Fatal when the
// file is missing ("Failed to open %s\n", exit status 1) or bad.
void class_load(int library, std::string_view path);
// Parses a class file held in memory into the class database (replacing any loaded). file
// names the file in messages.
void class_parse(std::span<const uint8_t> bytes, std::string_view file);
// Frees the whole database (nothing when none is loaded).
void class_free();

// The first class whose concrete id equals id. Fatal when none.
ClassRecord* class_find_by_id(int id);
// The class of that name (blanks compare as '_', any case; classes without names are skipped).
// Fatal when none.
ClassRecord* class_find_by_name(std::string_view name);
// The same, null when none.
ClassRecord* class_named(std::string_view name);
// The object kind of the class at a table position: a concrete class gives its own concrete
// id, an abstract class a random one of its concrete subclasses, or 0 when it has none.
// A position outside the table is fatal.
int class_pick_concrete(int position);
// The table position (0-based) of a class of the database, or -1.
int class_position(const ClassRecord* c);

// ---- Writing class files (mkdata and tests) ----

// One value as written to the file; class references are 1-based file positions.
struct ClassValueDesc {
    int16_t kind = kAttrShort;
    int32_t number = 0;
    std::vector<ClassValueDesc> elements;
    std::vector<int16_t> shorts;
    std::string text;
    int16_t ref = 0;

    static ClassValueDesc Short(int16_t v);
    static ClassValueDesc Integer(int32_t v);
    static ClassValueDesc String(std::string s);
    static ClassValueDesc Ref(int16_t position);
    static ClassValueDesc Shorts(std::vector<int16_t> v);
    static ClassValueDesc List(std::vector<ClassValueDesc> v);
    static ClassValueDesc Structure(std::vector<ClassValueDesc> v);
};

struct ClassAttributeDesc {
    int16_t tag = 0;
    ClassValueDesc value;
};

struct ClassDesc {
    std::string name;              // empty: no name
    int16_t class_id = 0;
    int16_t concrete_id = 0;
    std::vector<int16_t> parents;  // 1-based file positions
    std::vector<ClassAttributeDesc> attributes;
};

// The bytes of a class file holding the classes in order.
std::vector<uint8_t> class_file_write(const std::vector<ClassDesc>& classes);
