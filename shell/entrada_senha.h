#pragma once
// The password entries of the logon and the password change: upper case, each character shown as '*'.
class QLineEdit;

void PreparaEntradaSenha(QLineEdit* entrada);
