// The card-reader functions of the old-protocol driver's library, exported again by the device
// API under their own names, and the link members that share those names. Only the device API's shared library carries these exports: a
// program that links the driver library in has that library's functions under the same names.
#include "card_reader_library.h"

#define QV_EXPORT_PASSTHROUGH(name, result, params, names, args, failure) \
  QUORVANEX_API(result) name params { return ::qv::deviceapi::reader::name names; }
QV_CARD_READER_PASSTHROUGHS(QV_EXPORT_PASSTHROUGH)
#undef QV_EXPORT_PASSTHROUGH

#define QV_EXPORT_LINK_MEMBER(Result, Name, Params, Policy, Unknown, Current, Old, Names) \
  QUORVANEX_API(Result) Name Params { return ::qv::deviceapi::reader::Name Names; }
QV_CARD_READER_LINK_MEMBERS(QV_EXPORT_LINK_MEMBER)
#undef QV_EXPORT_LINK_MEMBER
