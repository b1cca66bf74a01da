/*
 * Resolves which book fields hold each part of an address and copies a record's address into a
 * query. FindAddressRoles has to run first, because RoleText and FillAddressFromRecord take the
 * field numbers from the query's role fields.
 */
#include "postal/AddressQuery.h"

#include <shared_mutex>

namespace postal {

void FindAddressRoles(const books::BookFields& fields, PostalQuery& query) {
  query.roleFields[kRoleFirstName] = fields.FindFieldByRole(books::kCodeFirstName);
  query.roleFields[kRoleLastName] = fields.FindFieldByRole(books::kCodeLastName);
  query.roleFields[kRoleAddress] = fields.FindFieldByRole(books::kCodeAddress);
  query.roleFields[kRoleCompany] = fields.FindFieldByRole(books::kCodeCompany);
  query.roleFields[kRoleOccupation] = fields.FindFieldByRole(books::kCodeOccupation);
  query.roleFields[kRoleCity] = fields.FindFieldByRole(books::kCodeCity);
  query.roleFields[kRoleState] = fields.FindFieldByRole(books::kCodeState);
  query.roleFields[kRoleCountry] = fields.FindFieldByRole(books::kCodeCountry);
  query.roleFields[kRolePostalCode] = fields.FindPostalCodeField();
}

std::string_view RoleText(const books::RecordStore& store, books::RecordId id,
                          const PostalQuery& query, AddressRole role) {
  const int field = query.roleFields[role];
  return field < 0 ? std::string_view() : store.FieldText(id, field);
}

bool FillAddressFromRecord(const books::RecordStore& store, books::RecordId id, PostalQuery& query,
                           bool withPostalText) {
  std::shared_lock lock(store.Mutex());
  // A missing record returns before anything is written, so the query keeps the address and record
  // id it had.
  if (!store.RecordExists(id)) return false;
  query.recordId = id;
  query.SetCountry(RoleText(store, id, query, kRoleCountry));
  query.SetState(RoleText(store, id, query, kRoleState));
  query.SetCity(RoleText(store, id, query, kRoleCity));
  const std::string_view postal = RoleText(store, id, query, kRolePostalCode);
  query.postalNumber = LeadingPostalNumber(postal);
  // The leading number is refreshed on each call, the text only on request; without it the query
  // keeps whatever postal text it held before.
  if (withPostalText) query.SetPostalText(postal);
  return true;
}

}  // namespace postal
