/* The change-password module, Pkg_rev00015.so: its C interface.
 *
 * A host program loads the module with dlopen, takes the entries below with
 * dlsym (their names are the macros CS_ENTRY_...), calls Initialize, then
 * CriaAlterarSenha (and getSituacaoSenha, to know whether the password is
 * due for a change) as often as it likes, then Finalize, and unloads it. No
 * entry lets an exception out.
 *
 * The dialog is a window of a Qt widget application (QApplication):
 * - a host without one (a C program, Python through ctypes) needs nothing:
 *   the first CriaAlterarSenha call makes it on the calling thread, later
 *   calls use it and must come from that thread, and Finalize ends it (called
 *   there too). The host's C locale is left as it was;
 * - a Qt host creates its QApplication first and calls every entry on its
 *   thread; the module uses it and never ends it.
 * CriaAlterarSenha shows nothing, leaves *result alone and says why in one
 * line on standard error when the host's application is not a QApplication
 * (a QCoreApplication, for one), when it is called from another thread than
 * the application's, or when the module would make the application and no
 * display is set: neither DISPLAY nor WAYLAND_DISPLAY, nor a QT_QPA_PLATFORM
 * that needs no display (offscreen, for one).
 *
 * The module requires two shared libraries beside it: the host library
 * _dll.so and the on-screen keyboard Pkg_Gpe00002.so (GetPackageInfoTable).
 */
#ifndef CONTROLESENHA_PKG_REV00015_H
#define CONTROLESENHA_PKG_REV00015_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CS_MODULE_API
#define CS_MODULE_API
#endif

#define CS_MODULE_FILE "Pkg_rev00015.so"
#define CS_ENTRY_INITIALIZE "Initialize"
#define CS_ENTRY_FINALIZE "Finalize"
#define CS_ENTRY_GET_PACKAGE_INFO_TABLE "GetPackageInfoTable"
#define CS_ENTRY_CRIA_ALTERAR_SENHA "CriaAlterarSenha"
/* The same entry under its unit-qualified name. */
#define CS_ENTRY_CRIA_ALTERAR_SENHA_QUALIFIED "Cli_rev00015.CriaAlterarSenha"
/* Each unit's initialisation and finalisation (CsUnitEntryFn), which
 * Initialize and Finalize run in the package's order. Each keeps a count:
 * its work runs at the first initialisation and at the finalisation that
 * balances the last one. A host needs them only to hold or release one unit
 * on its own. */
#define CS_ENTRY_SRV_INITIALIZATION "Srv_rev00015.Initialization"
#define CS_ENTRY_SRV_FINALIZATION "Srv_rev00015.Finalization"
#define CS_ENTRY_CLI_INITIALIZATION "Cli_rev00015.Initialization"
#define CS_ENTRY_CLI_FINALIZATION "Cli_rev00015.Finalization"
#define CS_ENTRY_PKG_INITIALIZATION "Pkg_rev00015.Initialization"
#define CS_ENTRY_PKG_FINALIZATION "Pkg_rev00015.Finalization"

/* What a variant holds. */
typedef enum CsVariantType {
    CS_VT_EMPTY = 0,   /* nothing */
    CS_VT_NULL = 1,    /* the null value */
    CS_VT_BOOLEAN = 2, /* value.boolean: 0 false, anything else true */
    CS_VT_INTEGER = 3, /* value.integer */
    CS_VT_FLOAT = 4,   /* value.floating */
    CS_VT_STRING = 5   /* value.string: Windows-1252 bytes, not terminated */
} CsVariantType;

/* A variant: a type tag and a value. A string is 8-bit Windows-1252 text with
 * its length in bytes; the module reads it during the call and keeps no
 * pointer to it. */
typedef struct CsVariant {
    int32_t type; /* a CsVariantType */
    union {
        int32_t boolean;
        int32_t integer;
        double floating;
        struct {
            const char* data;
            int32_t length;
        } string;
    } value;
} CsVariant;

/* Opens the change-password dialog for the operator whose code is params[0]
 * (a string, or a number, which gives its decimal digits) and waits until it
 * is closed. params is the address of the array's first element and high the
 * index of its last (-1: no element); elements after the first are ignored.
 *
 * On return *result holds a Boolean: true when the password was changed. When
 * the dialog could not be shown (the store cannot be reached, the operator
 * code is missing or malformed, ...) the failure has been shown to the
 * operator and *result is left as the caller set it: set it to CS_VT_EMPTY
 * before the call to tell the two apart. */
CS_MODULE_API void CriaAlterarSenha(const CsVariant* params, int32_t high, CsVariant* result);

/* ---- An operator's password situation, for a host to ask at log-in ---- */

#define CS_ENTRY_GET_SITUACAO_SENHA "getSituacaoSenha"

/* The state of an operator's password; the first of these that holds is it. */
typedef enum CsPasswordState {
    CS_PS_VALID = 0,       /* none of the others */
    CS_PS_EXPIRING = 1,    /* within the policy's warning days (NRDIASAVISO) of its expiry */
    CS_PS_EXPIRED = 2,     /* its last change plus the policy's days (NRDIASEXPSEN) is past */
    CS_PS_MUST_CHANGE = 3, /* an administrator reset it since the operator's own last
                              change, or the operator has no date of change */
    CS_PS_BLOCKED = 4,     /* blocked (IDSTATUSENHA "I"); only an administrator lifts it */
    CS_PS_DISABLED = 5     /* disabled by an administrator: its password cannot be changed
                              until it is enabled again */
} CsPasswordState;

/* What getSituacaoSenha fills. A figure whose has... member is 0 is unset
 * and its value 0. */
typedef struct CsPasswordSituation {
    int32_t state; /* a CsPasswordState */
    /* Whole days until the password expires, a part of a day counting as a
     * whole one (ceil of the last change plus the policy's days minus now,
     * on local day counts); 0 or less once expired (-n: n whole days ago).
     * Unset when the policy sets no expiry (NRDIASEXPSEN null, 0 or
     * negative) or the operator has no date of change. */
    int32_t hasDaysLeft;
    int32_t daysLeft;
    /* Wrong current passwords left before the block, 0 when blocked; unset
     * when the policy sets no limit. */
    int32_t hasAttemptsLeft;
    int32_t attemptsLeft;
} CsPasswordSituation;

/* getSituacaoSenha's results. */
#define CS_SITUATION_OK 0          /* *situation is filled */
#define CS_SITUATION_NO_OPERATOR 1 /* there is no such operator */
#define CS_SITUATION_FAILURE 2     /* the failure text is in failure */

/* The password situation of the operator whose code is *code (a string or
 * a number, as CriaAlterarSenha's params[0]), read from the store with the
 * store's clock (a PostgreSQL server's local time; on SQLite this machine's).
 * On CS_SITUATION_FAILURE (the store cannot be reached, a statement fails, a
 * malformed code, a null argument) failure receives the failure text, as the
 * other service functions give it: Windows-1252, terminated, cut to
 * failureSize - 1 bytes (failure may be null when failureSize is 0). It uses
 * the service data module that CriaAlterarSenha uses, and opens its store
 * connection if needed: call it from the thread that calls CriaAlterarSenha.
 * It needs no application and shows nothing. */
CS_MODULE_API int32_t getSituacaoSenha(const CsVariant* code, CsPasswordSituation* situation,
                                       char* failure, int32_t failureSize);

/* What GetPackageInfoTable returns: the packages the module requires and the
 * units it contains, each list in its order. Static; never freed. */
typedef struct CsPackageInfo {
    int32_t requiredCount;
    const char* const* requiredPackages;
    int32_t unitCount;
    const char* const* containedUnits;
} CsPackageInfo;

/* Runs the units' initialisation; a second call before Finalize does nothing. */
CS_MODULE_API void Initialize(void);
/* Runs the units' finalisation, which frees the service data module and its
 * store connection that the dialog calls keep open between calls; then ends
 * the application the module made, if it made one (on that application's
 * thread only). A Finalize for a second Initialize only counts it down. Call
 * it before unloading the module. */
CS_MODULE_API void Finalize(void);
CS_MODULE_API const CsPackageInfo* GetPackageInfoTable(void);

typedef void (*CsInitializeFn)(void);
typedef void (*CsFinalizeFn)(void);
typedef const CsPackageInfo* (*CsGetPackageInfoTableFn)(void);
typedef void (*CsCriaAlterarSenhaFn)(const CsVariant* params, int32_t high, CsVariant* result);
typedef void (*CsUnitEntryFn)(void);
typedef int32_t (*CsGetSituacaoSenhaFn)(const CsVariant* code, CsPasswordSituation* situation,
                                        char* failure, int32_t failureSize);

#ifdef __cplusplus
}
#endif

#endif
