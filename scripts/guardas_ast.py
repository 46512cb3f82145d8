"""The guard's judgement by the compiler's own reading of the code: clang's syntax tree (libclang, Debian's
python3-clang-14) over the build's compile commands, so that what a call is counts, not how it is spelled
(an alias, a mode in a variable, a chain of calls, a template's own name).

  leitura / arquivo  a file, picture, settings or stream object (QFile, QSaveFile, QImage, QPixmap, QIcon,
             QImageReader/Writer, QMovie, QPdfWriter, QSettings on a file, std::basic_(i|o)fstream...) made,
             pointed at or loaded from a name that is not a literal; a QFile opened by its name (not a Qt
             resource's, ":/..."); code or a translation loaded by a name (QLibrary, QPluginLoader,
             QTranslator::load); a POSIX or stdio open (open, openat, creat, fopen, fopen64, freopen...) of a
             name that is not a literal
  digitado   a typed text (a widget's text(), currentText(), toPlainText()..., a prompt's: PedeTexto,
             PedeObs, QInputDialog::getText), through any chain of text calls such as .left(3) or a
             variable that holds it, made a number (toInt, toDouble, std::stoi, QLocale's, Moeda::DeTexto...)
  sql        a typed text joined to an SQL statement without the literal builders of core/: +, +=, arg,
             replace, append, a list's << and join, a stream written into, asprintf and its kin

A typed text is followed through the unit's own functions and fields: given to a function that does one of
the above with it (the call is named), returned by one, kept in a field and read in another member.

Each translation unit's findings are kept in ~/.cache/zorb-guardas (XDG_CACHE_HOME), shared by every clone:
the key is the unit's flags and text, and an entry stands while every file it read (the precompiled
header's among them) still has the contents it had. The parse runs on every core, with a clang precompiled
header built once from the build's own.
"""
import fcntl
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

# Where each rule's one routine lives (paths from the repository's root).
_ARQUIVOS = {'core/gravaarquivo.cpp', 'core/arquivostexto.cpp', 'platform/sistema.cpp'}
CASAS = {
    # The one writer and the one reader of files by name: each opens what the other refuses elsewhere.
    'arquivo': _ARQUIVOS,
    'leitura': _ARQUIVOS,
    'digitado': {'core/valor_digitado.cpp', 'core/valor_digitado.h', 'core/frmpedevalor.cpp'},
    'sql': {'core/textosql.cpp', 'core/textobusca.cpp'},
}
with open(os.path.abspath(__file__), 'rb') as _f:
    VERSAO = hashlib.sha256(_f.read()).hexdigest()[:16]


def _carrega_clang():
    try:
        import clang.cindex as ci
    except ImportError:
        # Debian's bindings live beside the system's Python; another python3 first on PATH doesn't see them.
        for pasta in ('/usr/lib/python3/dist-packages', '/usr/lib/python3/site-packages'):
            if os.path.isfile(os.path.join(pasta, 'clang', 'cindex.py')) and pasta not in sys.path:
                sys.path.append(pasta)
        try:
            import clang.cindex as ci
        except ImportError:
            return None
    for lib in ('/usr/lib/llvm-14/lib/libclang-14.so.1', '/usr/lib/x86_64-linux-gnu/libclang-14.so.1'):
        if os.path.isfile(lib) and not ci.Config.loaded:
            try:
                ci.Config.set_library_file(lib)
            except Exception:
                pass
            break
    try:
        ci.Index.create()
    except Exception:
        return None
    return ci


def clang_de_compilar():
    for nome in ('clang++-14', '/usr/lib/llvm-14/bin/clang++'):
        caminho = shutil.which(nome)
        if caminho:
            return caminho
    return None


# ----------------------------------------------------------------------------------------------------
# The build's compile commands, laid over the tree being judged (a copy of it as well).

def pasta_de_compilacao(raiz):
    for pasta in (os.environ.get('ZORB_GUARDAS_COMPILACAO'), os.path.join(raiz, 'build')):
        if pasta and os.path.isfile(os.path.join(pasta, 'compile_commands.json')):
            return os.path.abspath(pasta)
    return None


def raiz_da_compilacao(build):
    try:
        with open(os.path.join(build, 'CMakeCache.txt'), encoding='utf-8', errors='replace') as f:
            for linha in f:
                if linha.startswith('CMAKE_HOME_DIRECTORY:'):
                    return os.path.abspath(linha.split('=', 1)[1].strip())
    except OSError:
        pass
    return os.path.dirname(build)


def _argumentos(entrada):
    args = entrada.get('arguments') or shlex.split(entrada['command'])
    pasta = entrada.get('directory', '.')
    saida, pch, k = [], None, 1
    while k < len(args):
        a = args[k]
        if a in ('-o', '-MF', '-MT', '-MQ', '-x'):
            k += 2
            continue
        if a in ('-c', '-MD', '-MMD', '-Winvalid-pch') or a.startswith('-fdiagnostics-color'):
            k += 1
            continue
        if a == '-include' and k + 1 < len(args) and args[k + 1].endswith('cmake_pch.hxx'):
            pch = os.path.normpath(os.path.join(pasta, args[k + 1]))
            k += 2
            continue
        if os.path.normpath(os.path.join(pasta, a)) == os.path.normpath(os.path.join(pasta, entrada['file'])):
            k += 1
            continue
        if a.startswith('-I') and len(a) > 2:
            saida.append('-I' + os.path.normpath(os.path.join(pasta, a[2:])))
        else:
            saida.append(a)
        k += 1
    return saida, pch


def _relocado(caminho, origem, destino, build):
    """A path of the build's source tree on the tree judged; the build's own files stay where they are."""
    if caminho == build or caminho.startswith(build + os.sep):
        return caminho
    if caminho == origem:
        return destino
    if caminho.startswith(origem + os.sep):
        return os.path.join(destino, os.path.relpath(caminho, origem))
    return caminho


def unidades(raiz, build, relativos):
    """(relative path, clang arguments, the build's precompiled header or None) of each source to parse:
    its own command, or a neighbour's for a source the build doesn't know yet."""
    origem = raiz_da_compilacao(build)
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as f:
        entradas = json.load(f)
    comandos, pchs = {}, {}
    for e in entradas:
        arquivo = os.path.normpath(os.path.join(e.get('directory', '.'), e['file']))
        args, pch = _argumentos(e)
        if arquivo.endswith('cmake_pch.hxx.cxx'):
            pchs[arquivo[:-4]] = args
            continue
        if not arquivo.startswith(origem + os.sep):
            continue
        rel = os.path.relpath(arquivo, origem)
        if rel.startswith('build') or rel.split(os.sep)[0] in ('tests', 'bench'):
            continue
        args = [('-I' + _relocado(a[2:], origem, raiz, build)) if a.startswith('-I') else a for a in args]
        comandos.setdefault(rel, (args, pch))
    por_pasta = {}
    for rel, comando in sorted(comandos.items()):
        if comando[1]:
            por_pasta.setdefault(os.path.dirname(rel), comando)
    qualquer = next(iter(por_pasta.values()), None)
    lista = []
    for rel in sorted(relativos):
        if not rel.endswith(('.cpp', '.cc', '.cxx')):
            continue
        comando = comandos.get(rel) or por_pasta.get(os.path.dirname(rel)) or qualquer
        if comando:
            lista.append((rel, comando[0], comando[1]))
    return lista, pchs


# ----------------------------------------------------------------------------------------------------
# The cache: one file per unit, valid while every file it read still holds what it held.

def pasta_cache():
    base = os.environ.get('XDG_CACHE_HOME') or os.path.join(os.path.expanduser('~'), '.cache')
    return os.path.join(base, 'zorb-guardas')


class Conteudos:
    def __init__(self, raiz, build):
        self.raiz, self.build, self.memo = raiz, build, {}

    def normal(self, caminho):
        caminho = os.path.normpath(caminho)
        if caminho.startswith(self.build + os.sep):
            return '%/' + os.path.relpath(caminho, self.build)
        if caminho.startswith(self.raiz + os.sep):
            return '@/' + os.path.relpath(caminho, self.raiz)
        return caminho

    def real(self, normal):
        if normal.startswith('%/'):
            return os.path.join(self.build, normal[2:])
        if normal.startswith('@/'):
            return os.path.join(self.raiz, normal[2:])
        return normal

    def hash(self, normal):
        if normal not in self.memo:
            try:
                with open(self.real(normal), 'rb') as f:
                    self.memo[normal] = hashlib.sha1(f.read()).hexdigest()
            except OSError:
                self.memo[normal] = None
        return self.memo[normal]

    def valem(self, dependencias):
        return all(self.hash(n) == h for n, h in dependencias)

    def chave(self, *partes, versao=VERSAO):
        texto = json.dumps(partes).replace(json.dumps(self.build)[1:-1], '%').replace(json.dumps(self.raiz)[1:-1], '@')
        return hashlib.sha256((versao + texto).encode()).hexdigest()


def _grava_json(caminho, dados):
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    fd, temporario = tempfile.mkstemp(dir=os.path.dirname(caminho), prefix='.novo')
    with os.fdopen(fd, 'w', encoding='utf-8') as f:
        json.dump(dados, f)
    os.replace(temporario, caminho)


def _le_json(caminho):
    try:
        with open(caminho, encoding='utf-8') as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def _usado(*arquivos):
    agora = time.time()
    for arquivo in arquivos:
        try:
            os.utime(arquivo, (agora, agora))
        except OSError:
            pass


def poda(cache, dias=30):
    """What no run has used for a month goes (once a day at most)."""
    marca, agora = os.path.join(cache, 'podado'), time.time()
    try:
        if agora - os.path.getmtime(marca) < 86400:
            return
    except OSError:
        pass
    open(marca, 'w').close()
    for atual, _, arquivos in os.walk(cache):
        for nome in arquivos:
            caminho = os.path.join(atual, nome)
            try:
                if agora - os.path.getmtime(caminho) > dias * 86400:
                    os.remove(caminho)
            except OSError:
                pass


def pch_de(hxx, args, conteudos, cache):
    """The clang precompiled header of the build's own (its commands' flags, templates instantiated once in
    it), built once and kept in the cache with the files it read. (path, dependencies) or None."""
    compilador = clang_de_compilar()
    if not compilador or not os.path.isfile(hxx):
        return None
    args = [a for a in args if not a.startswith('-I')] + ['-w', '-fpch-instantiate-templates']
    # The header doesn't change with the rules: kept across versions of this file. One per build folder:
    # clang reopens the header the PCH was made from, and another clone's may be gone.
    chave = conteudos.chave('pch', args, hashlib.sha256(hxx.encode()).hexdigest(), conteudos.hash(conteudos.normal(hxx)), versao='')
    pasta = os.path.join(cache, 'pch')
    os.makedirs(pasta, exist_ok=True)
    arquivo, manifesto = os.path.join(pasta, chave + '.pch'), os.path.join(pasta, chave + '.json')
    with open(os.path.join(pasta, chave + '.trava'), 'w') as trava:
        fcntl.flock(trava, fcntl.LOCK_EX)
        deps = _le_json(manifesto)
        if deps is not None and os.path.isfile(arquivo) and conteudos.valem(deps):
            _usado(arquivo, manifesto)
            return arquivo, deps
        temporario = arquivo + '.%d' % os.getpid()
        mf = temporario + '.d'
        r = subprocess.run([compilador] + args + ['-x', 'c++-header', hxx, '-o', temporario, '-MD', '-MF', mf],
                           capture_output=True, text=True)
        if r.returncode != 0:
            for t in (temporario, mf):
                if os.path.exists(t):
                    os.remove(t)
            return None
        with open(mf, encoding='utf-8') as f:
            lidos = f.read().replace('\\\n', ' ').split(':', 1)[1].split()
        os.remove(mf)
        deps = sorted({(conteudos.normal(p), conteudos.hash(conteudos.normal(p))) for p in lidos})
        deps = [list(d) for d in deps]
        os.replace(temporario, arquivo)
        _grava_json(manifesto, deps)
        return arquivo, deps


# ----------------------------------------------------------------------------------------------------
# The judgement of one unit.

def _tipos_de_funcao():
    global FUNCOES
    FUNCOES = {ci.CursorKind.FUNCTION_DECL, ci.CursorKind.CXX_METHOD, ci.CursorKind.CONSTRUCTOR,
               ci.CursorKind.DESTRUCTOR, ci.CursorKind.FUNCTION_TEMPLATE, ci.CursorKind.CONVERSION_FUNCTION,
               ci.CursorKind.LAMBDA_EXPR}

ci = None
_INDICE = None


def _inicia():
    global ci, _INDICE
    ci = _carrega_clang()
    _tipos_de_funcao()
    _INDICE = ci.Index.create(excludeDecls=True)


def _avaliador():
    lib = ci.conf.lib
    if not hasattr(lib, '_zorb_avalia'):
        import ctypes
        lib.clang_Cursor_Evaluate.argtypes = [ci.Cursor]
        lib.clang_Cursor_Evaluate.restype = ctypes.c_void_p
        lib.clang_EvalResult_getKind.argtypes = [ctypes.c_void_p]
        lib.clang_EvalResult_getKind.restype = ctypes.c_int
        lib.clang_EvalResult_getAsLongLong.argtypes = [ctypes.c_void_p]
        lib.clang_EvalResult_getAsLongLong.restype = ctypes.c_longlong
        lib.clang_EvalResult_getAsStr.argtypes = [ctypes.c_void_p]
        lib.clang_EvalResult_getAsStr.restype = ctypes.c_char_p
        lib.clang_EvalResult_dispose.argtypes = [ctypes.c_void_p]
        lib._zorb_avalia = True
    return lib


def avalia(cursor):
    """The value clang works out for a constant expression: an int, a str, or None."""
    lib = _avaliador()
    r = lib.clang_Cursor_Evaluate(cursor)
    if not r:
        return None
    try:
        tipo = lib.clang_EvalResult_getKind(r)
        if tipo == 1:
            return lib.clang_EvalResult_getAsLongLong(r)
        if tipo == 4:
            return lib.clang_EvalResult_getAsStr(r).decode('utf-8', 'replace')
        return None
    finally:
        lib.clang_EvalResult_dispose(r)


TEXTUAIS = re.compile(r'^(?:QString|QStringView|QByteArray|QByteArrayView|QLatin1String|QLatin1StringView|'
                      r'QAnyStringView|QUtf8StringView|QStringBuilder<.*>|std::basic_string<.*>|'
                      r'std::basic_string_view<.*>|char \*|wchar_t \*)$')
CLASSES_DE_TEXTO = {'QString', 'QStringView', 'QByteArray', 'QByteArrayView', 'QLatin1String', 'QAnyStringView',
                    'basic_string', 'basic_string_view', 'QStringBuilder'}
# What holds texts and hands them on whole: a list (joined later), a stream written into (its text read later).
LISTAS_DE_TEXTO = re.compile(r'^(?:QList|QVector|std::vector|std::deque|std::__cxx11::list|std::list)<\s*'
                             r'(?:QString|QByteArray|std::basic_string<.*>)\s*(?:,.*)?>$')
CLASSES_QUE_GUARDAM = {'QList', 'QListSpecialMethods', 'QListSpecialMethodsBase', 'QStringList', 'vector', 'deque',
                       'list', 'QTextStream', 'basic_ostream', 'basic_ostringstream', 'basic_stringstream',
                       'basic_iostream'}
FLUXOS_DE_SAIDA = re.compile(r'^(?:QTextStream|std::basic_ostream<.*>|std::(?:__cxx11::)?basic_ostringstream<.*>|'
                             r'std::(?:__cxx11::)?basic_stringstream<.*>|std::basic_iostream<.*>)$')
# What puts values into a text, a list or a stream it is called on.
ACRESCIMOS = {'operator=', 'operator+=', 'operator<<', 'append', 'prepend', 'insert', 'replace', 'push_back',
              'push_front', 'emplace_back'}
# printf's kin: a format and the values it fills in.
FORMATADORES_C = {'asprintf', 'vasprintf', 'sprintf', 'snprintf', 'vsprintf', 'vsnprintf', 'qsnprintf', 'qvsnprintf'}
DEVOLVEM_O_ARGUMENTO = {'asString', 'move', 'forward', 'qAsConst', 'as_const'}
FUNCOES = None  # the cursor kinds of a function's body, set once clang is loaded
# The origin of a text a person typed (beside a parameter's: ('p', the function's USR, its index)).
DIGITADO = 'T'
# What a person typed: a field's text and the cells and prompts that hold one.
TEXTOS_DE_CAMPO = {'text', 'currentText', 'toPlainText', 'displayText', 'cleanText', 'itemText', 'textValue',
                   'Texto', 'toHtml'}
ITENS_DIGITADOS = {'QTableWidgetItem', 'QListWidgetItem', 'QTreeWidgetItem', 'QStandardItem', 'QInputDialog'}
PERGUNTAS_DIGITADAS = {'getText', 'getMultiLineText', 'getItem'}
# The program's own prompts (core/dialogos.h): what they return, or the text they fill (its argument).
PEDIDOS_DIGITADOS = {'PedeSenha', 'PedeSenhaExata'}
PEDIDOS_QUE_ENCHEM = {'PedeTexto': 1, 'PedeObs': 1}
CONVERSOES = {'toInt', 'toUInt', 'toLong', 'toULong', 'toLongLong', 'toULongLong', 'toShort', 'toUShort',
              'toDouble', 'toFloat'}
CONVERSOES_C = {'stoi', 'stol', 'stoll', 'stoul', 'stoull', 'stof', 'stod', 'stold', 'atoi', 'atol', 'atoll',
                'atof', 'strtol', 'strtoll', 'strtoul', 'strtoull', 'strtod', 'strtof', 'strtold', 'sscanf',
                'from_chars'}
# Objects that open a file by its name: the rule their construction by a name falls under.
OBJETOS_DE_ARQUIVO = {'QFile': 'leitura', 'QImage': 'leitura', 'QPixmap': 'leitura', 'QIcon': 'leitura',
                      'QImageReader': 'leitura', 'QMovie': 'leitura', 'QSettings': 'leitura',
                      'QPicture': 'leitura', 'std::basic_ifstream': 'leitura', 'std::basic_fstream': 'leitura',
                      'std::basic_filebuf': 'leitura', 'QSaveFile': 'arquivo', 'QImageWriter': 'arquivo',
                      'std::basic_ofstream': 'arquivo', 'QPdfWriter': 'arquivo', 'QLibrary': 'leitura',
                      'QPluginLoader': 'leitura'}
# Members given a file's name.
METODOS_POR_NOME = {('QFile', 'setFileName'): 'leitura', ('QImage', 'load'): 'leitura',
                    ('QPixmap', 'load'): 'leitura', ('QIcon', 'addFile'): 'leitura',
                    ('QImageReader', 'setFileName'): 'leitura', ('QMovie', 'setFileName'): 'leitura',
                    ('QPicture', 'load'): 'leitura', ('std::basic_ifstream', 'open'): 'leitura',
                    ('std::basic_fstream', 'open'): 'leitura', ('std::basic_filebuf', 'open'): 'leitura',
                    ('QSaveFile', 'setFileName'): 'arquivo', ('QImageWriter', 'setFileName'): 'arquivo',
                    ('QImage', 'save'): 'arquivo', ('QPixmap', 'save'): 'arquivo', ('QPicture', 'save'): 'arquivo',
                    ('std::basic_ofstream', 'open'): 'arquivo', ('QFile', 'copy'): 'arquivo',
                    ('QFile', 'rename'): 'arquivo', ('QFile', 'link'): 'arquivo',
                    # Code and translations loaded from a file by its name.
                    ('QLibrary', 'setFileName'): 'leitura', ('QLibrary', 'setFileNameAndVersion'): 'leitura',
                    ('QLibrary', 'resolve'): 'leitura', ('QPluginLoader', 'setFileName'): 'leitura',
                    ('QTranslator', 'load'): 'leitura'}
# The C library's opens: where the name is.
ABERTURAS_C = {'open': 0, 'open64': 0, 'openat': 1, 'openat64': 1, 'creat': 0, 'creat64': 0, 'fopen': 0,
               'fopen64': 0, 'freopen': 0, 'freopen64': 0, 'truncate': 0, 'truncate64': 0}
NOME = re.compile(r'^(?:QString|char \*|QByteArray|std::basic_string<.*>|std::filesystem::path|'
                  r'std::filesystem::__cxx11::path|_Path)$')
O_ESCRITA = 0o1 | 0o2 | 0o100 | 0o1000 | 0o2000
# Never waiting on a pipe: O_NONBLOCK, O_DIRECTORY, O_PATH.
O_SEM_ESPERA = 0o4000 | 0o200000 | 0o10000000
MODO_ESCRITA = 0x2 | 0x4 | 0x8 | 0x40
SQL = re.compile(r'\b(?:select\s|insert\s+into\b|update\s+\w+|delete\s+from\b|where\s|values\s*\(|'
                 r'\s(?:and|or)\s|\sset\s|order\s+by\b|\blike\s)', re.I)


def _tipo(tipo):
    """A type's canonical spelling without const, volatile and references ('const char *' is 'char *')."""
    t = re.sub(r'\b(?:const|volatile)\b|&', '', tipo.get_canonical().spelling)
    t = re.sub(r'\s*\*\s*', ' *', t)
    return re.sub(r'\s+', ' ', t).strip()


def _textual(tipo):
    return bool(TEXTUAIS.match(_tipo(tipo)))


def _portador(tipo):
    """A text, a list of texts, or a stream that writes a text: what carries a typed text on."""
    t = _tipo(tipo)
    return bool(TEXTUAIS.match(t) or LISTAS_DE_TEXTO.match(t) or FLUXOS_DE_SAIDA.match(t))


def _recurso(cursor):
    """Whether the expression names a Qt resource (":/..." or "qrc:/..."): compiled into the program, no file."""
    textos = []
    for c in cursor.walk_preorder():
        if c.kind == ci.CursorKind.STRING_LITERAL:
            textos.append(''.join(re.findall(r'"((?:[^"\\]|\\.)*)"', c.spelling)))
    return bool(textos) and ''.join(textos).startswith((':/', 'qrc:/'))


def _nome_qualificado(decl):
    partes = []
    while decl is not None and decl.kind != ci.CursorKind.TRANSLATION_UNIT:
        if decl.spelling and not decl.spelling.startswith('__'):
            partes.append(decl.spelling)
        decl = decl.semantic_parent
    return '::'.join(reversed(partes))


def _classe_do_tipo(tipo):
    t = re.sub(r'<.*', '', tipo.get_canonical().spelling)
    t = re.sub(r'\b(?:const|volatile)\b|[&*]', '', t).strip()
    return re.sub(r'::__\w+', '', t)


class Juiz:
    """Judges one unit. A typed text is followed into the unit's own functions, out of them and through the fields
    it is kept in: what a function does with a parameter (joins it to SQL, makes it a number, keeps it in a field,
    returns it), what it returns and what a field holds are learnt over the unit, walked again until nothing new
    is learnt. Functions and fields of other units are not followed."""

    def __init__(self, raiz, build):
        self.raiz, self.build = raiz + os.sep, build + os.sep
        self.achados = set()
        self.widgets = {}
        self.parametros_de = {}
        self.sumidouros = {}     # (function's USR, parameter's index) -> where its text goes: a rule, ('campo', key)
        self.repassa = {}        # function's USR -> indexes of the parameters whose text it returns
        self.devolve = set()     # functions returning a typed text
        self.devolve_sql = set()  # functions returning an SQL text
        self.campos = set()      # fields holding a typed text
        self.campos_sql = set()  # fields holding an SQL text
        self.aprendeu = False
        self._novo_passo()

    def _novo_passo(self):
        self.digitadas = {}      # a variable's key -> the origins of the typed text it holds
        self.sqls = set()        # variables holding an SQL text
        self.fluxos = {}         # a stream's key -> the key of the text it writes into
        self.feitos = set()
        self.funcoes = []        # the function (its cursor) whose body is being walked; None in a lambda

    def _aprende(self, conjunto, item):
        if item not in conjunto:
            conjunto.add(item)
            self.aprendeu = True

    # Where a cursor is: its path from the root, when it is one of the project's own files.
    def relativo(self, cursor):
        arquivo = cursor.location.file
        if arquivo is None:
            return None
        nome = os.path.normpath(arquivo.name)
        if not nome.startswith(self.raiz) or nome.startswith(self.build):
            return None
        return nome[len(self.raiz):]

    def acha(self, regra, cursor):
        rel = self.relativo(cursor)
        if regra and rel and rel not in CASAS.get(regra, ()):
            self.achados.add((rel, regra, cursor.location.line))

    # ---- what an expression is
    def filhos(self, c):
        return [f for f in c.get_children()
                if f.kind not in (ci.CursorKind.TYPE_REF, ci.CursorKind.NAMESPACE_REF, ci.CursorKind.TEMPLATE_REF)]

    def literal(self, c, fundo=0):
        """Whether the expression is made of literals only (a literal wrapped, joined or converted)."""
        if fundo > 30:
            return False
        k = c.kind
        if k in (ci.CursorKind.STRING_LITERAL, ci.CursorKind.INTEGER_LITERAL, ci.CursorKind.CHARACTER_LITERAL,
                 ci.CursorKind.CXX_NULL_PTR_LITERAL_EXPR, ci.CursorKind.CXX_BOOL_LITERAL_EXPR,
                 ci.CursorKind.FLOATING_LITERAL):
            return True
        if k == ci.CursorKind.DECL_REF_EXPR:
            ref = c.referenced
            if ref is None:
                return False
            if ref.kind in (ci.CursorKind.FUNCTION_DECL, ci.CursorKind.ENUM_CONSTANT_DECL):
                return True
            if ref.kind == ci.CursorKind.VAR_DECL and ref.type.is_const_qualified():
                inicio = [f for f in self.filhos(ref) if f.kind.is_expression()]
                return bool(inicio) and self.literal(inicio[-1], fundo + 1)
            return False
        if k == ci.CursorKind.CALL_EXPR:
            ref = c.referenced
            if ref is None:
                return False
            if ref.kind == ci.CursorKind.CONSTRUCTOR or ref.spelling in ('qMakeStringPrivate', 'operator+',
                                                                       'operator""_s', 'operator""_L1'):
                return all(self.literal(a, fundo + 1) for a in c.get_arguments())
            # The name of a copy in memory of bytes the reader already read (plataforma::ArquivoEmMemoria), and
            # Qt's own installed folders (QLibraryInfo::path).
            return ref.semantic_parent is not None and \
                (ref.spelling, ref.semantic_parent.spelling) in (('Caminho', 'ArquivoEmMemoria'),
                                                                 ('path', 'QLibraryInfo'), ('location', 'QLibraryInfo'))
        if k == ci.CursorKind.CONDITIONAL_OPERATOR:
            return all(self.literal(f, fundo + 1) for f in self.filhos(c)[1:])
        if k in (ci.CursorKind.UNEXPOSED_EXPR, ci.CursorKind.PAREN_EXPR, ci.CursorKind.CXX_FUNCTIONAL_CAST_EXPR,
                 ci.CursorKind.CSTYLE_CAST_EXPR, ci.CursorKind.CXX_STATIC_CAST_EXPR, ci.CursorKind.UNARY_OPERATOR,
                 ci.CursorKind.BINARY_OPERATOR):
            return all(self.literal(f, fundo + 1) for f in self.filhos(c))
        return False

    def objeto(self, chamada):
        """The object a member is called on (None for this or a static member)."""
        for f in chamada.get_children():
            if f.kind == ci.CursorKind.MEMBER_REF_EXPR:
                dentro = self.filhos(f)
                return dentro[0] if dentro else None
            break
        return None

    def eh_campo(self, classe):
        """Whether the class is a widget (derives from QWidget) or an editable cell or prompt."""
        if classe is None:
            return False
        nome = classe.spelling
        if nome in ITENS_DIGITADOS or nome == 'QWidget':
            return True
        if nome in self.widgets:
            return self.widgets[nome]
        self.widgets[nome] = False
        definicao = classe.get_definition() or classe
        for base in definicao.get_children():
            if base.kind == ci.CursorKind.CXX_BASE_SPECIFIER:
                decl = base.type.get_declaration()
                if decl is not None and decl.kind != ci.CursorKind.NO_DECL_FOUND and self.eh_campo(decl):
                    self.widgets[nome] = True
                    break
        return self.widgets[nome]

    def origem_parametro(self, parametro):
        """The origin a parameter's text has inside its function (a lambda's operator() among them): ('p', the
        function's USR, its index)."""
        chave = self.chave(parametro)
        if chave not in self.parametros_de:
            funcao, origem = parametro.semantic_parent, None
            if funcao is not None and funcao.kind in FUNCOES and _portador(parametro.type):
                for i, p in enumerate(funcao.get_arguments()):
                    if self.chave(p) == chave:
                        origem = ('p', funcao.get_usr(), i)
                        break
            self.parametros_de[chave] = origem
        origem = self.parametros_de[chave]
        return {origem} if origem else set()

    def digitado(self, c, fundo=0):
        """The origins of the typed text the expression's value is or is made from: DIGITADO for what a person
        typed, a parameter's origin for what its caller gave; empty for neither."""
        if c is None or fundo > 40:
            return set()
        k = c.kind
        if k == ci.CursorKind.DECL_REF_EXPR:
            ref = c.referenced
            if ref is None:
                return set()
            if ref.kind == ci.CursorKind.PARM_DECL:
                return self.digitadas.get(self.chave(ref), set()) | self.origem_parametro(ref)
            return set(self.digitadas.get(self.chave(ref), ())) if ref.kind == ci.CursorKind.VAR_DECL else set()
        if k == ci.CursorKind.MEMBER_REF_EXPR:
            ref = c.referenced
            return {DIGITADO} if ref is not None and ref.kind == ci.CursorKind.FIELD_DECL and \
                self.chave(ref) in self.campos else set()
        if k == ci.CursorKind.CALL_EXPR:
            ref = c.referenced
            if ref is None:
                return set()
            args = list(c.get_arguments())
            if ref.kind == ci.CursorKind.CXX_METHOD:
                classe = ref.semantic_parent
                if ref.spelling in TEXTOS_DE_CAMPO and self.eh_campo(classe):
                    return {DIGITADO}
                if ref.spelling in PERGUNTAS_DIGITADAS and classe is not None and classe.spelling == 'QInputDialog':
                    return {DIGITADO}
                if classe is not None and classe.spelling in CLASSES_DE_TEXTO | CLASSES_QUE_GUARDAM and \
                        _portador(c.type):
                    return self.digitado(self.objeto(c), fundo + 1).union(*(self.digitado(a, fundo + 1) for a in args))
            if ref.kind == ci.CursorKind.FUNCTION_DECL and ref.spelling in PEDIDOS_DIGITADOS:
                return {DIGITADO}
            # What hands its argument back as it is (qPrintable's asString, std::move).
            if ref.spelling in DEVOLVEM_O_ARGUMENTO and args:
                return self.digitado(args[0], fundo + 1)
            # A text made of it (a copy, a join); a function given it judges it itself (a builder, a reader).
            if ref.kind == ci.CursorKind.CONSTRUCTOR or ref.spelling in ('operator+', 'operator%'):
                return set().union(*(self.digitado(a, fundo + 1) for a in args)) if _portador(c.type) else set()
            # One of the unit's functions: what it returns typed, or hands back of what it was given (a lambda's
            # call takes the lambda first).
            if ref.spelling == 'operator()':
                args = args[1:]
            usr = ref.get_usr()
            origens = {DIGITADO} if usr in self.devolve else set()
            for i in self.repassa.get(usr, ()):
                if i < len(args):
                    origens |= self.digitado(args[i], fundo + 1)
            return origens
        if k in (ci.CursorKind.UNEXPOSED_EXPR, ci.CursorKind.PAREN_EXPR, ci.CursorKind.CXX_FUNCTIONAL_CAST_EXPR,
                 ci.CursorKind.CSTYLE_CAST_EXPR, ci.CursorKind.CXX_STATIC_CAST_EXPR, ci.CursorKind.CXX_CONST_CAST_EXPR,
                 ci.CursorKind.CONDITIONAL_OPERATOR, ci.CursorKind.INIT_LIST_EXPR):
            return set().union(*(self.digitado(f, fundo + 1) for f in self.filhos(c)))
        return set()

    def literais_sql(self, c, fundo=0):
        """Whether the text holds an SQL literal: a literal wrapped, joined or filled by arg()."""
        if c is None or fundo > 40:
            return False
        k = c.kind
        if k == ci.CursorKind.STRING_LITERAL:
            return bool(SQL.search(c.spelling))
        if k == ci.CursorKind.DECL_REF_EXPR:
            ref = c.referenced
            return ref is not None and ref.kind in (ci.CursorKind.VAR_DECL, ci.CursorKind.PARM_DECL) and \
                self.chave(ref) in self.sqls
        if k == ci.CursorKind.MEMBER_REF_EXPR:
            ref = c.referenced
            return ref is not None and ref.kind == ci.CursorKind.FIELD_DECL and self.chave(ref) in self.campos_sql
        if k == ci.CursorKind.CALL_EXPR:
            ref = c.referenced
            if ref is None:
                return False
            if ref.kind == ci.CursorKind.CONSTRUCTOR or ref.spelling in ('qMakeStringPrivate', 'operator+',
                                                                       'operator%', 'operator""_s', 'asprintf',
                                                                       'vasprintf'):
                return any(self.literais_sql(a, fundo + 1) for a in c.get_arguments())
            # A text, list or stream's own text: the object's (arg, append, join, replace, str...).
            if ref.kind == ci.CursorKind.CXX_METHOD and ref.semantic_parent is not None and \
                    ref.semantic_parent.spelling in CLASSES_DE_TEXTO | CLASSES_QUE_GUARDAM and _portador(c.type):
                return self.literais_sql(self.objeto(c), fundo + 1)
            return ref.get_usr() in self.devolve_sql
        if k in (ci.CursorKind.UNEXPOSED_EXPR, ci.CursorKind.PAREN_EXPR, ci.CursorKind.CXX_FUNCTIONAL_CAST_EXPR,
                 ci.CursorKind.CONDITIONAL_OPERATOR, ci.CursorKind.INIT_LIST_EXPR):
            return any(self.literais_sql(f, fundo + 1) for f in self.filhos(c))
        return False

    def parcelas(self, c, fundo=0):
        """The operands of a chain of + (or QStringBuilder's %) over texts."""
        if fundo > 60:
            return [c]
        nucleo = c
        while nucleo.kind in (ci.CursorKind.UNEXPOSED_EXPR, ci.CursorKind.PAREN_EXPR):
            dentro = self.filhos(nucleo)
            if len(dentro) != 1:
                break
            nucleo = dentro[0]
        if nucleo.kind == ci.CursorKind.CALL_EXPR and nucleo.spelling in ('operator+', 'operator%'):
            self.feitos.add(nucleo.hash)
            saida = []
            for a in nucleo.get_arguments():
                saida += self.parcelas(a, fundo + 1)
            return saida
        return [c]

    @staticmethod
    def chave(decl):
        loc = decl.location
        return (loc.file.name if loc.file else '', loc.line, loc.column)

    def inicializador(self, decl):
        inicio = [f for f in self.filhos(decl) if f.kind.is_expression()]
        return inicio[-1] if inicio else None

    # ---- the rules, at each call
    def parametros(self, ref):
        return [_tipo(p.type) for p in ref.get_arguments()]

    def modo_qt(self, c, fundo=0):
        """The bits of an OpenMode expression, None when they can't be known where it is written."""
        if fundo > 20:
            return None
        if c.kind == ci.CursorKind.DECL_REF_EXPR:
            ref = c.referenced
            if ref is None:
                return None
            if ref.kind == ci.CursorKind.ENUM_CONSTANT_DECL:
                return ref.enum_value
            if ref.kind == ci.CursorKind.VAR_DECL and ref.type.is_const_qualified():
                inicio = self.inicializador(ref)
                return self.modo_qt(inicio, fundo + 1) if inicio is not None else None
            return None
        if c.kind in (ci.CursorKind.INTEGER_LITERAL,):
            return avalia(c)
        filhos = self.filhos(c)
        if c.kind == ci.CursorKind.CALL_EXPR:
            ref = c.referenced
            if ref is None or not (ref.kind == ci.CursorKind.CONSTRUCTOR or ref.spelling == 'operator|'):
                return None
            filhos = list(c.get_arguments())
        elif c.kind not in (ci.CursorKind.UNEXPOSED_EXPR, ci.CursorKind.PAREN_EXPR, ci.CursorKind.BINARY_OPERATOR,
                            ci.CursorKind.CXX_FUNCTIONAL_CAST_EXPR, ci.CursorKind.CSTYLE_CAST_EXPR,
                            ci.CursorKind.CXX_STATIC_CAST_EXPR):
            return None
        bits = 0
        for f in filhos:
            if f.location.line == 0 and not self.filhos(f):
                continue
            v = self.modo_qt(f, fundo + 1)
            if v is None:
                return None
            bits |= v
        return bits

    def chamada(self, c):
        ref = c.referenced
        if ref is None:
            return
        args = list(c.get_arguments())
        kind = ref.kind
        nome = ref.spelling
        if not nome.startswith('operator') or nome == 'operator()':
            self.chamada_da_unidade(ref, args[1:] if nome == 'operator()' else args)
        if kind == ci.CursorKind.CONSTRUCTOR:
            classe = _classe_do_tipo(c.type)
            regra = OBJETOS_DE_ARQUIVO.get(classe)
            if regra and args:
                tipos = self.parametros(ref)
                if tipos and NOME.match(tipos[0]):
                    if classe != 'QSettings' or (len(tipos) > 1 and tipos[1].endswith('Format')):
                        if not self.literal(args[0]):
                            self.acha(regra, c)
            return
        if nome == 'operator<<' and c.hash not in self.feitos:
            alvo, valores = self.encadeados(c)
            if _portador(alvo.type) and not _textual(alvo.type):
                self.acrescentado(alvo, valores, nome)
            return
        if kind in (ci.CursorKind.FUNCTION_DECL, ci.CursorKind.FUNCTION_TEMPLATE):
            pai = ref.semantic_parent
            dono = _nome_qualificado(pai) if pai is not None else ''
            if nome in ('make_unique', 'make_shared') and args:
                m = re.search(r'<\s*([\w:]+)', c.type.get_canonical().spelling)
                classe = re.sub(r'::__\w+', '', m.group(1)) if m else ''
                regra = OBJETOS_DE_ARQUIVO.get(classe)
                if regra and _textual(args[0].type) and not self.literal(args[0]):
                    if classe != 'QSettings' or (len(args) > 1 and _tipo(args[1].type).endswith('Format')):
                        self.acha(regra, c)
                return
            if nome in ABERTURAS_C and dono in ('', 'std'):
                indice = ABERTURAS_C[nome]
                if indice < len(args) and not self.literal(args[indice]):
                    self.acha(self.regra_c(nome, args, indice), c)
                return
            if nome in PEDIDOS_QUE_ENCHEM and len(args) > PEDIDOS_QUE_ENCHEM[nome]:
                var = self.variavel(args[PEDIDOS_QUE_ENCHEM[nome]])
                if var is not None:
                    self.digitadas[var] = {DIGITADO}
                return
            if nome in CONVERSOES_C and dono in ('', 'std') and args:
                self.chega(self.digitado(args[0]), 'digitado', c)
                return
            if nome in FORMATADORES_C and dono in ('', 'std'):
                self.formatado(args)
                return
            if nome in ('operator+', 'operator%') and c.hash not in self.feitos and _textual(c.type):
                self.juntado(c)
            return
        if kind != ci.CursorKind.CXX_METHOD:
            return
        pai = ref.semantic_parent
        classe = re.sub(r'::__\w+', '', _nome_qualificado(pai)) if pai is not None else ''
        simples = pai.spelling if pai is not None else ''
        if (classe, nome) in METODOS_POR_NOME and args:
            tipos = self.parametros(ref)
            if classe == 'QTranslator':
                # Its file, prefix, folder and suffix, after a QLocale or alone; bytes given are no name.
                nomes = [a for a, t in zip(args, tipos) if t == 'QString']
            elif (classe, nome) == ('QLibrary', 'resolve'):
                # Static, by the library's name; the member resolves a symbol in a library already loaded.
                nomes = args[:1] if tipos[0] == 'QString' else []
            else:
                nomes = args[:1] if tipos and NOME.match(tipos[0]) else []
            if any(not self.literal(a) for a in nomes):
                self.acha(METODOS_POR_NOME[(classe, nome)], c)
            return
        if nome == 'open' and classe in ('QFile', 'QSaveFile'):
            tipos = self.parametros(ref)
            if len(tipos) == 1 and 'OpenMode' in tipos[0] and not self.feito_de_recurso(self.objeto(c)):
                bits = self.modo_qt(args[0]) if args else None
                self.acha('leitura' if bits is not None and not bits & MODO_ESCRITA else 'arquivo', c)
            return
        if nome in CONVERSOES and classe in CLASSES_DE_TEXTO:
            self.chega(self.digitado(self.objeto(c)), 'digitado', c)
            return
        if nome in CONVERSOES and classe == 'QLocale':
            if args:
                self.chega(self.digitado(args[0]), 'digitado', c)
            return
        if nome == 'DeTexto' and classe == 'Moeda':
            if args:
                self.chega(self.digitado(args[0]), 'digitado', c)
            return
        if nome in ('asprintf', 'vasprintf') and classe == 'QString':
            self.formatado(args)
            return
        if nome == 'arg' and classe == 'QString':
            if self.literais_sql(self.objeto(c)):
                for a in args:
                    self.chega(self.digitado(a), 'sql', a)
            return
        if nome == 'join' and simples in CLASSES_QUE_GUARDAM:
            # A list made on the spot and joined: what is kept in a variable was judged as it was put in.
            lista = self.objeto(c)
            if self.variavel(lista) is None and self.literais_sql(lista):
                self.chega(self.digitado(lista), 'sql', c)
            return
        if nome in ACRESCIMOS and simples in CLASSES_DE_TEXTO | CLASSES_QUE_GUARDAM:
            alvo, valores = (args[0], args[1:]) if nome.startswith('operator') else (self.objeto(c), args)
            if alvo is not None and _portador(alvo.type):
                self.acrescentado(alvo, valores, nome)

    def regra_c(self, nome, args, indice):
        if nome.startswith(('creat', 'truncate')):
            return 'arquivo'
        if nome.startswith('open'):
            if indice + 1 >= len(args):
                return 'leitura'
            bandeiras = avalia(args[indice + 1])
            if not isinstance(bandeiras, int) or bandeiras & O_ESCRITA:
                return 'arquivo'
            if bandeiras & O_SEM_ESPERA:
                return None
            return 'leitura'
        modo = avalia(args[indice + 1]) if indice + 1 < len(args) else None
        if isinstance(modo, str) and not re.search(r'[wa+]', modo):
            return 'leitura'
        return 'arquivo'

    # ---- where a typed text goes
    def chega(self, origens, sumidouro, cursor):
        """A typed text, or a parameter's, reaching a rule or a field: the rule found here for what a person
        typed, the field then holding it; for a parameter, its function learns where its text goes."""
        for origem in origens:
            if origem == DIGITADO:
                if isinstance(sumidouro, tuple):
                    self._aprende(self.campos, sumidouro[1])
                else:
                    self.acha(sumidouro, cursor)
            elif isinstance(sumidouro, tuple) or self.relativo(cursor) not in CASAS.get(sumidouro, ()):
                # The rule's own routines (a literal builder, the typed numbers' reader) take it as they must.
                self._aprende(self.sumidouros.setdefault(origem[1:], set()), sumidouro)

    def chamada_da_unidade(self, ref, args):
        """A call of a function of the unit whose parameters' texts go somewhere: what it is given goes there."""
        if not self.sumidouros:
            return
        usr = ref.get_usr()
        for i, a in enumerate(args):
            sumidouros = self.sumidouros.get((usr, i))
            if sumidouros:
                origens = self.digitado(a)
                for sumidouro in sorted(sumidouros, key=str):
                    self.chega(origens, sumidouro, a)

    def devolvido(self, retorno):
        """A return: what the function hands back, typed, a parameter's or SQL."""
        funcao = self.funcoes[-1] if self.funcoes else None
        valor = next((f for f in self.filhos(retorno) if f.kind.is_expression()), None)
        if funcao is None or valor is None or not _portador(funcao.result_type) or \
                self.relativo(funcao) in CASAS['sql'] | CASAS['digitado']:
            return
        usr = funcao.get_usr()
        for origem in self.digitado(valor):
            if origem == DIGITADO:
                self._aprende(self.devolve, usr)
            elif origem[1] == usr:
                self._aprende(self.repassa.setdefault(usr, set()), origem[2])
        if self.literais_sql(valor):
            self._aprende(self.devolve_sql, usr)

    def referido(self, c, expressao, declaracoes):
        """The declaration the expression (of kind `expressao`, a conversion around it aside) names, when it is
        of one of the kinds `declaracoes`; else None."""
        while c is not None and c.kind == ci.CursorKind.UNEXPOSED_EXPR and len(self.filhos(c)) == 1:
            c = self.filhos(c)[0]
        ref = c.referenced if c is not None and c.kind == expressao else None
        return ref if ref is not None and ref.kind in declaracoes else None

    def variavel(self, c):
        """The key of the variable (or parameter) the expression names, or None."""
        ref = self.referido(c, ci.CursorKind.DECL_REF_EXPR, (ci.CursorKind.VAR_DECL, ci.CursorKind.PARM_DECL))
        return self.chave(ref) if ref is not None else None

    def campo(self, c):
        ref = self.referido(c, ci.CursorKind.MEMBER_REF_EXPR, (ci.CursorKind.FIELD_DECL,))
        return self.chave(ref) if ref is not None else None

    def feito_de_recurso(self, objeto):
        """Whether the file object was made on a Qt resource's name (no file on the disk)."""
        ref = self.referido(objeto, ci.CursorKind.DECL_REF_EXPR, (ci.CursorKind.VAR_DECL,))
        inicio = self.inicializador(ref) if ref is not None else None
        return inicio is not None and _recurso(inicio)

    def texto_do_fluxo(self, construcao):
        """The key of the text a stream is made over (&sql among its constructor's arguments), or None."""
        endereco = next((u for u in construcao.walk_preorder() if u.kind == ci.CursorKind.UNARY_OPERATOR), None)
        return self.variavel(next(iter(self.filhos(endereco)), None)) if endereco is not None else None

    def encadeados(self, c):
        """The object at the start of a chain of << (a stream, a list) and the values put into it, in order."""
        valores, atual = [], c
        while True:
            nucleo = atual
            while nucleo.kind in (ci.CursorKind.UNEXPOSED_EXPR, ci.CursorKind.PAREN_EXPR) and \
                    len(self.filhos(nucleo)) == 1:
                nucleo = self.filhos(nucleo)[0]
            args = list(nucleo.get_arguments()) if nucleo.kind == ci.CursorKind.CALL_EXPR and \
                nucleo.spelling == 'operator<<' else []
            if len(args) != 2:
                return atual, valores
            self.feitos.add(nucleo.hash)
            valores.insert(0, args[1])
            atual = args[0]

    def juntado(self, c):
        parcelas = self.parcelas(c)
        if any(self.literais_sql(p) for p in parcelas):
            for p in parcelas:
                self.chega(self.digitado(p), 'sql', p)

    def formatado(self, args):
        """printf's kin filling an SQL format: each value it is given is joined to the statement."""
        if any(self.literais_sql(a) for a in args):
            for a in args:
                self.chega(self.digitado(a), 'sql', a)

    def acrescentado(self, alvo, valores, nome):
        """A text, list or stream assigned, extended or filled: judged with what it held, and what it holds
        from then on (a field's for the whole unit)."""
        var, campo = self.variavel(alvo), self.campo(alvo)
        if var is not None:
            chaves = [var] + ([self.fluxos[var]] if var in self.fluxos else [])
        else:
            # A stream made on the spot over a text: QTextStream(&sql) << ...
            texto = self.texto_do_fluxo(alvo) if FLUXOS_DE_SAIDA.match(_tipo(alvo.type)) else None
            chaves = [texto] if texto is not None else []
        origens = set().union(*(self.digitado(v) for v in valores))
        novo_sql = [v for v in valores if self.literais_sql(v)]
        if nome != 'operator=':
            if any(k in self.sqls for k in chaves) or (campo is not None and campo in self.campos_sql) or \
                    (not chaves and campo is None and self.literais_sql(alvo)) or novo_sql:
                for v in valores:
                    self.chega(self.digitado(v), 'sql', v)
            if novo_sql:
                # SQL put after a typed text it already held.
                antes = set().union(*(self.digitadas.get(k, set()) for k in chaves))
                self.chega(antes | ({DIGITADO} if campo in self.campos else set()), 'sql', novo_sql[0])
        if campo is not None:
            self.chega(origens, ('campo', campo), alvo)
            if novo_sql:
                self._aprende(self.campos_sql, campo)
        for chave in chaves:
            if nome == 'operator=':
                self.digitadas.pop(chave, None)
                self.sqls.discard(chave)
            if origens:
                self.digitadas[chave] = self.digitadas.get(chave, set()) | origens
            if novo_sql:
                self.sqls.add(chave)

    def campos_iniciados(self, construtor):
        """A constructor's fields given their value before its body (: nome_(nome))."""
        filhos = list(construtor.get_children())
        for campo, valor in zip(filhos, filhos[1:]):
            ref = campo.referenced if campo.kind == ci.CursorKind.MEMBER_REF else None
            if ref is not None and ref.kind == ci.CursorKind.FIELD_DECL and valor.kind.is_expression() and \
                    _portador(ref.type):
                self.chega(self.digitado(valor), ('campo', self.chave(ref)), valor)
                if self.literais_sql(valor):
                    self._aprende(self.campos_sql, self.chave(ref))

    def declarada(self, decl):
        inicio = self.inicializador(decl)
        if inicio is None or not _portador(decl.type):
            return
        chave = self.chave(decl)
        if FLUXOS_DE_SAIDA.match(_tipo(decl.type)):
            # A stream over a text (QTextStream saida(&sql)): what it is given goes into that text.
            texto = self.texto_do_fluxo(inicio)
            if texto is not None:
                self.fluxos[chave] = texto
                if texto in self.sqls:
                    self.sqls.add(chave)
            return
        origens = self.digitado(inicio)
        if origens:
            self.digitadas[chave] = origens
        if self.literais_sql(inicio):
            self.sqls.add(chave)

    def julga(self, tu):
        raizes = [c for c in tu.cursor.get_children() if self.relativo(c) is not None]
        # What the unit's functions and fields carry is learnt as they are walked: again while something is new.
        for _ in range(6):
            self.aprendeu = False
            self._novo_passo()
            for c in raizes:
                self._anda_ordenado(c)
            if not self.aprendeu:
                break

    def _anda_ordenado(self, c):
        # Source order: a variable is known as typed (or as SQL) before its later uses.
        pilha = [(c, 0)]
        while pilha:
            atual, etapa = pilha.pop()
            if etapa == 1:
                self.declarada(atual)
                continue
            if etapa == 2:
                self.funcoes.pop()
                continue
            k = atual.kind
            if k == ci.CursorKind.CALL_EXPR:
                self.chamada(atual)
            elif k == ci.CursorKind.RETURN_STMT:
                self.devolvido(atual)
            elif k == ci.CursorKind.VAR_DECL:
                pilha.append((atual, 1))
            elif k == ci.CursorKind.LAMBDA_EXPR:
                # Its parameters belong to its operator(), the function its calls name.
                parametro = next((f for f in atual.get_children() if f.kind == ci.CursorKind.PARM_DECL), None)
                self.funcoes.append(parametro.semantic_parent if parametro is not None else None)
                pilha.append((atual, 2))
            elif k in FUNCOES and atual.is_definition():
                self.funcoes.append(atual)
                pilha.append((atual, 2))
                if k == ci.CursorKind.CONSTRUCTOR:
                    self.campos_iniciados(atual)
            pilha.extend((f, 0) for f in reversed(list(atual.get_children())))


def julga_unidade(tarefa):
    """Parses one unit and judges it: its findings, the files it read and its fatal errors."""
    caminho, args, raiz, build = tarefa
    try:
        tu = _INDICE.parse(caminho, args=args + ['-w'], options=0)
    except Exception as erro:  # libclang gives no unit at all
        return {'achados': [], 'lidos': [], 'fatais': ['%s: o clang não leu o fonte (%s)' % (caminho, erro)]}
    fatais = []
    for d in tu.diagnostics:
        if d.severity >= ci.Diagnostic.Fatal:
            onde = d.location.file.name if d.location.file else caminho
            fatais.append('%s:%d: %s' % (os.path.relpath(onde, raiz) if onde.startswith(raiz) else onde,
                                         d.location.line, d.spelling))
    juiz = Juiz(raiz, build)
    juiz.julga(tu)
    lidos = {os.path.normpath(i.include.name) for i in tu.get_includes()}
    lidos.add(os.path.normpath(caminho))
    return {'achados': sorted(juiz.achados), 'lidos': sorted(lidos), 'fatais': fatais}


# ----------------------------------------------------------------------------------------------------

def sem_juizo(raiz):
    """Why the compiler's reading can't run over the tree at `raiz`, or None when it can."""
    global ci
    ci = _carrega_clang()
    if ci is None:
        return 'o libclang do Debian (python3-clang-14) não está instalado'
    if pasta_de_compilacao(os.path.abspath(raiz)) is None:
        return 'não há build/compile_commands.json (configure o build: scripts/instala-e-compila)'
    return None


def julga(raiz, relativos, tarefas=None):
    """The findings (relative path, rule, line) over the sources `relativos` (paths from `raiz`), and the
    failures to say. Returns (findings, failures, None) or (None, None, why the judgement could not run)."""
    motivo = sem_juizo(raiz)
    if motivo:
        return None, None, motivo
    raiz = os.path.abspath(raiz)
    build = pasta_de_compilacao(raiz)
    lista, pchs = unidades(raiz, build, relativos)
    conteudos = Conteudos(raiz, build)
    cache = pasta_cache()
    os.makedirs(cache, exist_ok=True)
    achados, falhas, pendentes = set(), [], []
    preparados = {}
    for rel, args, hxx in lista:
        caminho = os.path.join(raiz, rel)
        if not os.path.isfile(caminho):
            continue
        chave = conteudos.chave('unidade', rel, args, hxx and conteudos.normal(hxx),
                                conteudos.hash(conteudos.normal(caminho)))
        arquivo = os.path.join(cache, 'unidades', chave[:2], chave + '.json')
        guardado = _le_json(arquivo)
        if guardado is not None and conteudos.valem(guardado['lidos']):
            _usado(arquivo)
            achados.update(tuple(a) for a in guardado['achados'])
            continue
        # The precompiled header only for what is parsed again: an entry kept names the files it read.
        extra, deps_pch = [], []
        if hxx:
            if hxx not in preparados:
                preparados[hxx] = pch_de(hxx, pchs[hxx], conteudos, cache) if hxx in pchs else None
            if preparados[hxx]:
                # Its files are checked here by their bytes: a header touched but the same changes nothing.
                extra = ['-include-pch', preparados[hxx][0], '-Xclang', '-fno-validate-pch']
                deps_pch = preparados[hxx][1]
            else:
                extra = ['-include', hxx]
        pendentes.append((rel, arquivo, deps_pch, (caminho, args + extra, raiz, build)))
    if pendentes:
        n = tarefas or int(os.environ.get('ZORB_GUARDAS_TAREFAS', '0')) or len(os.sched_getaffinity(0))
        if n > 1 and len(pendentes) > 1:
            import multiprocessing
            with multiprocessing.get_context('fork').Pool(min(n, len(pendentes)), initializer=_inicia) as pool:
                resultados = pool.map(julga_unidade, [p[3] for p in pendentes], chunksize=1)
        else:
            _inicia()
            resultados = [julga_unidade(p[3]) for p in pendentes]
        for (rel, arquivo, deps_pch, _), r in zip(pendentes, resultados):
            achados.update(r['achados'])
            falhas += r['fatais']
            lidos = {conteudos.normal(p) for p in r['lidos']}
            dependencias = [[n, conteudos.hash(n)] for n in sorted(lidos)] + deps_pch
            if not r['fatais']:
                _grava_json(arquivo, {'achados': [list(a) for a in sorted(r['achados'])], 'fatais': r['fatais'],
                                      'lidos': dependencias})
    poda(cache)
    validos = set(relativos)
    return sorted(a for a in achados if a[0] in validos), sorted(set(falhas)), None
