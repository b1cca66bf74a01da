#pragma once
// How the index view, the record editor and the verification run prepare a
// query from a book: the nine role fields, then the record's address.

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "postal/PostalQuery.h"

namespace postal {

// The field of each role (-1 when the book has none): the first field of the
// role's format; for the postal code "Postal Code", else "(+4)", else "(+6)".
void FindAddressRoles(const books::BookFields& fields, PostalQuery& query);

// The role's field text of a record, empty when the book has no such field.
// The caller holds the store's lock (shared is enough).
std::string_view RoleText(const books::RecordStore& store, books::RecordId id,
                          const PostalQuery& query, AddressRole role);

// Copies the record's Country, State and City into the query and takes the
// leading number of its Postal Code; with `withPostalText` the Postal Code
// text too. False when the record does not exist. Takes the store's lock.
bool FillAddressFromRecord(const books::RecordStore& store, books::RecordId id, PostalQuery& query,
                           bool withPostalText);

}  // namespace postal
