// The program's resource data from text sources: token text with one block per
// resource, keyed by its type ('RsID' its id, 'Name' and 'Attr' when it has them, then
// what its kind holds). Each resource is made through its kind's own record class or,
// for a part tree, read as parts and written back by the framework's part writer; the
// resources then go into a resource file written through a temporary file.
//
// Kinds and their entries: "STR#" 'Strg' per string; 'FTYP' an 'Ftyp' block per file
// type ('Type', 'Name', 'MacT' and 'Extn' as often as needed); 'CMNU' 'MnID', 'EnbF',
// 'Titl' and an 'Item' block per item ('Name', 'Cmnd', 'Key ', 'Mark', 'Icon', 'Styl');
// 'MBAR' a 'Menu' per menu id; 'Text' a 'Line' per line; 'PMap' a 'Parm' block per
// parameter ('Key ', 'Type', 'Flag', 'Name', 'Info'); 'prfs' and 'Body' a 'Line' per
// line of token text; 'UImg' 'Size' (width and
// height), 'Chan' (3 or 4), 'Pack' (0 or 1), a 'Colr' per letter (the letter, then red,
// green, blue and alpha) and a 'Row ' of letters per pixel row; 'CICN' the image's
// entries but 'Pack' (a colour icon is the unpacked image with the header's first
// word 0); 'CURS' 16 'Row ' of 16 letters ('.' transparent, '#' black, 'o' white, 'x'
// inverted) and 'HotS' (horizontal and vertical); 'ctpw' one 'Valu', written as a signed
// 16-bit big-endian value; 'Wind', 'Dlog' and 'Node' a 'PCls' part record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TKRResourceFile;

// A source that cannot be built: where, and why.
struct TResourceSourceError {
    std::string file;
    int32_t line = 0;
    std::string message;

    // "<file>:<line>: <message>".
    std::string Describe() const;
};

// One resource made from a source.
struct TBuiltResource {
    uint32_t type = 0;
    int16_t id = 0;
    std::string name;
    bool named = false;
    uint8_t attributes = 0;
    std::vector<uint8_t> bytes;
};

// The resources of one source text, in their order. A bad token, an unknown block or
// key, a resource without an id, a class the registry does not know or a record its
// kind refuses raises TResourceSourceError naming the file and the line.
std::vector<TBuiltResource> KRReadResourceSource(const std::string& fileName,
                                                 const std::string& text);

// The sources' resources (paths as the system takes them) into a new resource file at
// the output path, which is replaced in one step; a type and id met twice is an error.
// Raises TResourceSourceError; the output stays as it was then.
void KRBuildResourceFile(const std::vector<std::string>& sourcePaths,
                         const std::string& outputPath);
