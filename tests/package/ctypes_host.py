"""A host in Python through ctypes, with no Qt of its own: loads the module
and opens the dialog three times (twice, then once more after Finalize),
each closed by the driving script (hosts_without_qt_xvfb.sh). Checks that
the module makes its application at the first call, keeps it for the
second, refuses a call from another thread, ends it at Finalize, makes a
new one afterwards, and leaves the host's number locale as it was.
    ctypes_host.py MODULE CODE
Prints what it saw; exit status 0 when every check holds."""
import ctypes
import locale
import os
import sys
import threading

CS_VT_EMPTY, CS_VT_BOOLEAN, CS_VT_STRING = 0, 2, 5


class String(ctypes.Structure):
    _fields_ = [("data", ctypes.c_char_p), ("length", ctypes.c_int32)]


class Value(ctypes.Union):
    _fields_ = [("boolean", ctypes.c_int32), ("integer", ctypes.c_int32),
                ("floating", ctypes.c_double), ("string", String)]


class Variant(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int32), ("value", Value)]


def application():
    """The address of Qt's application object in this process, or None."""
    try:
        core = ctypes.CDLL("libQt6Core.so.6", mode=os.RTLD_NOLOAD | os.RTLD_LAZY)
    except OSError:
        return None
    return ctypes.c_void_p.in_dll(core, "_ZN16QCoreApplication4selfE").value


def main():
    module_path, code = sys.argv[1], sys.argv[2].encode("cp1252")
    failures = []

    def check(ok, what):
        print(("ok: " if ok else "FAILED: ") + what, flush=True)
        if not ok:
            failures.append(what)

    numeric = locale.setlocale(locale.LC_NUMERIC)
    module = ctypes.CDLL(module_path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
    cria = module.CriaAlterarSenha
    cria.argtypes = [ctypes.POINTER(Variant), ctypes.c_int32, ctypes.POINTER(Variant)]
    cria.restype = None

    def change_password():
        params = (Variant * 1)()
        params[0].type = CS_VT_STRING
        params[0].value.string = String(code, len(code))
        result = Variant()  # CS_VT_EMPTY
        cria(params, 0, ctypes.byref(result))
        if result.type != CS_VT_BOOLEAN:
            return None
        return result.value.boolean != 0

    check(application() is None, "no application before the first call")
    module.Initialize()
    check(change_password() is False, "first dialog closed with its exit button")
    made = application()
    check(made is not None, "the module made an application")

    refused = []
    worker = threading.Thread(target=lambda: refused.append(change_password()))
    worker.start()
    worker.join(30)
    check(not worker.is_alive() and refused == [None],
          "a call from another thread is refused")

    check(change_password() is False, "second dialog closed with its exit button")
    check(application() == made, "the second call ran in the same application")
    module.Finalize()
    check(application() is None, "Finalize ended the application")
    check(locale.setlocale(locale.LC_NUMERIC) == numeric,
          "the host's number locale is still " + numeric)

    module.Initialize()
    check(change_password() is False, "after Finalize a new application shows the dialog")
    module.Finalize()
    check(application() is None, "Finalize ended it again")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
