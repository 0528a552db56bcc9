/*
  Access database: tells the generator where the company's ERP database is.
  SENHA holds the enciphered location of the main database; an empty value
  means the location comes from the INI file instead.

  Run on an empty database created with DEFAULT CHARACTER SET WIN1252:
    isql-fb -q -bail -i db/access-schema.sql /path/to/acesso.fdb
*/

CREATE TABLE BD_PRINCIPAL (
    ID_BD     INTEGER NOT NULL,
    DESC_BD   VARCHAR(60),
    SENHA     VARCHAR(1000),
    CONSTRAINT PK_BD_PRINCIPAL PRIMARY KEY (ID_BD)
);

COMMIT;
