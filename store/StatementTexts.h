#pragma once

#include "store/Statement.h"
#include "store/StoreExport.h"

// The texts of the statements the service runs beside the data module's own
// (TrdmControleSenha keeps those word for word): the administrator's policy,
// the password state, the store's encodings and the password's lifecycle.
// Each is the same on every server but where a server's SQL differs, and
// there it is made for the server the session opened (SqlDialect.h).
namespace cs::store::texts {

// ---- the policy row of the administrator's tool: how many there are, a
// first one, and one column each ----
[[nodiscard]] CS_STORE_EXPORT StatementText policyRowCount();
[[nodiscard]] CS_STORE_EXPORT StatementText insertPolicyRow();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyControl();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyPicture();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyDepth();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyErrorLimit();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyExpiryDays();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyWarningDays();
[[nodiscard]] CS_STORE_EXPORT StatementText setPolicyIdleMinutes();

// ---- the password state ----
// The operator's own row, without the group join, and the same row under its
// write lock (lockRowClause).
[[nodiscard]] CS_STORE_EXPORT StatementText operatorRow();
[[nodiscard]] CS_STORE_EXPORT StatementText lockedOperatorRow();
// The operator's password and the moment it was last written.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorPasswordMark();
// The passwords an operator's changes replaced after a moment.
[[nodiscard]] CS_STORE_EXPORT StatementText passwordsReplacedSince();
// The operator's newest history rows, newest first, at most as many as
// P_LIMITE: what a repetition depth compares, read through the index on
// (operator, date) however long the history.
[[nodiscard]] CS_STORE_EXPORT StatementText newestPasswords();
// The operator's history rows replaced at or after a moment, newest first,
// through the index on the date of change (the history by days).
[[nodiscard]] CS_STORE_EXPORT StatementText recentPasswords();
[[nodiscard]] CS_STORE_EXPORT StatementText unblockOperatorRow();
// The append-only event trail; the count of wrong current passwords since the
// operator's last change, reset or unblock; the events newest first, at most
// as many as P_LIMITE.
[[nodiscard]] CS_STORE_EXPORT StatementText insertEvent();
[[nodiscard]] CS_STORE_EXPORT StatementText wrongAttemptCount();
[[nodiscard]] CS_STORE_EXPORT StatementText events();
// The server's own clock (serverClockExpression), as AGORA.
[[nodiscard]] CS_STORE_EXPORT StatementText storeClock();
// The fingerprint of the store's site key.
[[nodiscard]] CS_STORE_EXPORT StatementText siteKeyFingerprint();
[[nodiscard]] CS_STORE_EXPORT StatementText insertSiteKeyFingerprint();
[[nodiscard]] CS_STORE_EXPORT StatementText operatorCount();
// The operator record's display-only columns as the hexadecimal of their
// UTF-8 bytes (utf8HexExpression).
[[nodiscard]] CS_STORE_EXPORT StatementText displayColumns();

// ---- the store's encodings and web digest ----
[[nodiscard]] CS_STORE_EXPORT StatementText encodingSchemes();
[[nodiscard]] CS_STORE_EXPORT StatementText passwordChoices();
[[nodiscard]] CS_STORE_EXPORT StatementText insertPasswordChoices();
[[nodiscard]] CS_STORE_EXPORT StatementText setCurrentEncoding();
[[nodiscard]] CS_STORE_EXPORT StatementText setWebDigestKind();
[[nodiscard]] CS_STORE_EXPORT StatementText insertEncodingScheme();
[[nodiscard]] CS_STORE_EXPORT StatementText deleteWebDigest();
[[nodiscard]] CS_STORE_EXPORT StatementText insertWebDigest();
// How many operators' and history rows' values are under each version (0
// unmarked, "-" none), and how many web digests of each kind.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorEncodingCounts();
[[nodiscard]] CS_STORE_EXPORT StatementText historyEncodingCounts();
[[nodiscard]] CS_STORE_EXPORT StatementText webDigestCounts();

// ---- the password's lifecycle ----
// Everything an operator's situation is made of, in one statement.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorSituation();
// The blocked operators; the operators whose last change is at or before a
// moment, oldest first.
[[nodiscard]] CS_STORE_EXPORT StatementText blockedOperatorList();
[[nodiscard]] CS_STORE_EXPORT StatementText expiringOperatorList();

// ---- the demo data `controlesenha init --demo` adds: whether the policy row, a
// group or an operator is there, and the rows it inserts ----
[[nodiscard]] CS_STORE_EXPORT StatementText demoPolicyRows();
[[nodiscard]] CS_STORE_EXPORT StatementText demoGroupRows();
[[nodiscard]] CS_STORE_EXPORT StatementText demoOperatorRows();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertPolicy();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertGroup();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertOperator();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertMembership();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertBranch();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertHistory();
[[nodiscard]] CS_STORE_EXPORT StatementText demoInsertReset();

// ---- the store's care: what a copy holds, SQLite's integrity check, and
// the operators the health check reports ----
// NROPERADORES, NRHISTORICO, NREVENTOS in one row.
[[nodiscard]] CS_STORE_EXPORT StatementText storeContents();
// SQLite's own check, at most ten problems; one row "ok" when there are none.
[[nodiscard]] CS_STORE_EXPORT StatementText integrityCheck();
// Operators in a group that asks for password control, none of whose
// memberships is marked as the main one: control is off for them.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorsWithoutMainGroup();
// Operators without a branch; operators holding one or more.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorsWithoutBranch();
[[nodiscard]] CS_STORE_EXPORT StatementText operatorsWithBranches();
// ---- the administrator's operators, groups and branches ----
// Group codes are numbers and travel as their decimal text.
// One group; every group with how many operators have it as their main one.
[[nodiscard]] CS_STORE_EXPORT StatementText groupRow();
[[nodiscard]] CS_STORE_EXPORT StatementText groupList();
[[nodiscard]] CS_STORE_EXPORT StatementText insertGroup();
[[nodiscard]] CS_STORE_EXPORT StatementText setGroupControl();
// The operators (P_TODOS 'S') or one, by code, with what their situation is
// made of (as operatorSituation reads it) and their main group.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorList();
// The branches of every operator (P_TODOS 'S') or of one, by operator and
// branch; and whether any operator holds a branch.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorBranches();
[[nodiscard]] CS_STORE_EXPORT StatementText branchHolders();
// An operator's groups, the main one first.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorGroups();
// A new operator's row: no date of change, so that its first password must
// be changed.
[[nodiscard]] CS_STORE_EXPORT StatementText insertOperator();
[[nodiscard]] CS_STORE_EXPORT StatementText renameOperator();
// The operator's main group: the old main one and any row of the new group
// go, and the new one comes as main.
[[nodiscard]] CS_STORE_EXPORT StatementText deleteMainGroup();
[[nodiscard]] CS_STORE_EXPORT StatementText insertMainGroup();
[[nodiscard]] CS_STORE_EXPORT StatementText insertBranch();
[[nodiscard]] CS_STORE_EXPORT StatementText deleteBranch();
[[nodiscard]] CS_STORE_EXPORT StatementText insertDisabled();
[[nodiscard]] CS_STORE_EXPORT StatementText deleteDisabled();
// What removing an operator deletes: its branches, groups, salted web
// digest and disabled mark, then its row. History and events stay.
[[nodiscard]] CS_STORE_EXPORT StatementText deleteOperatorBranches();
[[nodiscard]] CS_STORE_EXPORT StatementText deleteOperatorGroups();
[[nodiscard]] CS_STORE_EXPORT StatementText deleteOperatorRow();
// ---- the rules beyond the policy row (one row, none: every rule off) and
// the administrator's refused words ----
[[nodiscard]] CS_STORE_EXPORT StatementText ruleSettings();
// Makes the row, every rule off, when there is none.
[[nodiscard]] CS_STORE_EXPORT StatementText insertRuleSettings();
[[nodiscard]] CS_STORE_EXPORT StatementText setCommonCheck();
// A limit set, or cleared by a null.
[[nodiscard]] CS_STORE_EXPORT StatementText setLongestRun();
[[nodiscard]] CS_STORE_EXPORT StatementText setLongestSequence();
[[nodiscard]] CS_STORE_EXPORT StatementText setLeastDifferent();
[[nodiscard]] CS_STORE_EXPORT StatementText setHistoryDays();
[[nodiscard]] CS_STORE_EXPORT StatementText setMinimumAge();
[[nodiscard]] CS_STORE_EXPORT StatementText refusedWords();
[[nodiscard]] CS_STORE_EXPORT StatementText insertRefusedWord();
[[nodiscard]] CS_STORE_EXPORT StatementText deleteRefusedWord();
// The rules and, when the common-password check is on, one row per refused
// word, each with the operator's name: everything the verdict needs of them
// in one statement.
[[nodiscard]] CS_STORE_EXPORT StatementText operatorRules();

}  // namespace cs::store::texts
